#pragma once

#include <QByteArray>
#include <QString>

// How the program and the add-on show each other that they know the pairing
// code without ever sending it: each side sends a fresh random challenge and
// the other answers with an HMAC-SHA256 of both challenges keyed by the code.
// The two answers carry different labels, so one side's answer can never be
// replayed as the other's. Challenges and proofs travel as lowercase hex.

// 32 bytes from the system's secure random source, as 64 hex characters.
QString newChallenge();

// True for what newChallenge makes: exactly 64 lowercase hex characters.
bool isChallenge(const QString& text);

// What the add-on sends to prove the code: HMAC(code, "quorvel-addon " + programChallenge + " " + addonChallenge).
QString addonProof(const QString& code, const QString& programChallenge, const QString& addonChallenge);

// What the program sends back: HMAC(code, "quorvel-program " + programChallenge + " " + addonChallenge).
QString programProof(const QString& code, const QString& programChallenge, const QString& addonChallenge);

// Compares a proof given by a peer with the expected one in a time that does
// not depend on where they differ; texts of another length never match.
bool sameProof(const QString& given, const QString& expected);
