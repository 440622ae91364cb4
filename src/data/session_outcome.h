#pragma once

// How a locked session ended. The study log writes it as a word.
enum class SessionOutcome { finished, halved, quit };
