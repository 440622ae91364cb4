/*
 * Judges hosts, process names, window titles and typed reasons by plain string rules over five
 * fixed tables. Each table is a function-local static, built on its first call and handed out by
 * const reference, so the judging functions share no state that changes afterwards. They lowercase
 * their input before comparing, so the text to be matched in a table has to be lower case or it
 * can never match. Strictness differs by input: a host may match by its dot-bounded ending, a
 * process name only as a whole, and a title keyword only between characters that are not letters
 * or digits.
 */
#include "services/workspace/distractions.h"

#include <algorithm>

namespace {

// Expects lowercased text: 'A' fails the range test just as accented and non-Latin letters do.
bool isAsciiLetter(QChar c)
{
    return c >= u'a' && c <= u'z';
}

// Decides where words end for both distractionInTitle and meaningfulWords. Everything outside a-z
// and 0-9 separates words, including '_' and 'é'.
bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// Passes "ok" but not "a1b", where no two letters touch.
bool hasTwoLettersInARow(QStringView word)
{
    // Starting at 1 keeps word[i - 1] in range, and words of zero or one character skip the loop
    // and give false.
    for (qsizetype i = 1; i < word.size(); ++i)
        if (isAsciiLetter(word[i - 1]) && isAsciiLetter(word[i]))
            return true;
    return false;
}

}  // namespace

// Entries are bare hosts without scheme or port. One entry covers its subdomains too, because
// isDistractingHost also matches endings: "youtube.com" is enough for "m.youtube.com".
const QStringList& distractingHosts()
{
    static const QStringList hosts{
        // Video and streaming.
        QStringLiteral("youtube.com"),
        QStringLiteral("youtube-nocookie.com"),
        QStringLiteral("youtu.be"),
        QStringLiteral("netflix.com"),
        QStringLiteral("primevideo.com"),
        QStringLiteral("hotstar.com"),
        QStringLiteral("disneyplus.com"),
        QStringLiteral("hulu.com"),
        QStringLiteral("max.com"),
        QStringLiteral("crunchyroll.com"),
        QStringLiteral("twitch.tv"),
        QStringLiteral("kick.com"),
        // Social.
        QStringLiteral("instagram.com"),
        QStringLiteral("facebook.com"),
        QStringLiteral("tiktok.com"),
        QStringLiteral("x.com"),
        QStringLiteral("twitter.com"),
        QStringLiteral("reddit.com"),
        QStringLiteral("pinterest.com"),
        QStringLiteral("snapchat.com"),
        QStringLiteral("9gag.com"),
        QStringLiteral("tumblr.com"),
        // Chat.
        QStringLiteral("discord.com"),
        QStringLiteral("web.whatsapp.com"),
        QStringLiteral("whatsapp.com"),
        QStringLiteral("web.telegram.org"),
        QStringLiteral("telegram.org"),
        QStringLiteral("messenger.com"),
        // Music.
        QStringLiteral("open.spotify.com"),
        QStringLiteral("spotify.com"),
        QStringLiteral("soundcloud.com"),
        // Games.
        QStringLiteral("store.steampowered.com"),
        QStringLiteral("steamcommunity.com"),
        QStringLiteral("roblox.com"),
        QStringLiteral("poki.com"),
        QStringLiteral("crazygames.com"),
        QStringLiteral("coolmathgames.com"),
        QStringLiteral("lichess.org"),
        QStringLiteral("chess.com"),
        // Shopping.
        QStringLiteral("amazon.in"),
        QStringLiteral("amazon.com"),
        QStringLiteral("flipkart.com"),
        QStringLiteral("myntra.com"),
    };
    return hosts;
}

// Looked up by exact equality, so each spelling of a program needs an entry of its own, as "steam"
// and "steam_osx" have. Spaces inside a name are part of it.
const QSet<QString>& distractingApps()
{
    static const QSet<QString> apps{
        // Game launchers and games.
        QStringLiteral("steam"),
        QStringLiteral("steamwebhelper"),
        QStringLiteral("steam_osx"),
        QStringLiteral("epicgameslauncher"),
        QStringLiteral("riotclientux"),
        QStringLiteral("riotclientservices"),
        QStringLiteral("leagueclient"),
        QStringLiteral("valorant"),
        QStringLiteral("battle.net"),
        QStringLiteral("origin"),
        QStringLiteral("eadesktop"),
        QStringLiteral("galaxyclient"),
        QStringLiteral("gog galaxy"),
        QStringLiteral("ubisoftconnect"),
        QStringLiteral("upc"),
        QStringLiteral("minecraft"),
        QStringLiteral("minecraftlauncher"),
        QStringLiteral("robloxplayerbeta"),
        QStringLiteral("roblox"),
        QStringLiteral("xboxpcapp"),
        QStringLiteral("gamingservices"),
        QStringLiteral("xbox"),
        QStringLiteral("solitaire"),
        QStringLiteral("chess"),
        // Chat and social.
        QStringLiteral("discord"),
        QStringLiteral("whatsapp"),
        QStringLiteral("whatsapp.root"),
        QStringLiteral("telegram"),
        QStringLiteral("signal"),
        QStringLiteral("messenger"),
        QStringLiteral("messages"),
        QStringLiteral("facetime"),
        QStringLiteral("wechat"),
        QStringLiteral("snapchat"),
        QStringLiteral("instagram"),
        QStringLiteral("tiktok"),
        QStringLiteral("facebook"),
        QStringLiteral("x"),
        // Video and music.
        QStringLiteral("netflix"),
        QStringLiteral("primevideo"),
        QStringLiteral("disney+"),
        QStringLiteral("hotstar"),
        QStringLiteral("spotify"),
        QStringLiteral("vlc"),
        QStringLiteral("iina"),
        QStringLiteral("tv"),
        QStringLiteral("music"),
        QStringLiteral("quicktime player"),
        QStringLiteral("stremio"),
        QStringLiteral("plex"),
        QStringLiteral("mpc-hc64"),
        QStringLiteral("potplayermini64"),
        // File sharing.
        QStringLiteral("utorrent"),
        QStringLiteral("qbittorrent"),
        QStringLiteral("bittorrent"),
        // Virtual machines.
        QStringLiteral("vmware"),
        QStringLiteral("vmplayer"),
        QStringLiteral("virtualbox"),
        QStringLiteral("virtualboxvm"),
        QStringLiteral("qemu-system-x86_64"),
        QStringLiteral("utm"),
        QStringLiteral("parallels desktop"),
        // Remote desktops and game streaming.
        QStringLiteral("mstsc"),
        QStringLiteral("msrdc"),
        QStringLiteral("anydesk"),
        QStringLiteral("teamviewer"),
        QStringLiteral("rustdesk"),
        QStringLiteral("parsecd"),
        QStringLiteral("moonlight"),
        // Phone mirroring and phone emulators.
        QStringLiteral("phoneexperiencehost"),
        QStringLiteral("yourphone"),
        QStringLiteral("phonelink"),
        QStringLiteral("scrcpy"),
        QStringLiteral("bluestacks"),
        QStringLiteral("hd-player"),
        QStringLiteral("ldplayer"),
        QStringLiteral("dnplayer"),
        QStringLiteral("nox"),
        QStringLiteral("memu"),
        QStringLiteral("iphone mirroring"),
    };
    return apps;
}

// A title holding both "Reddit" and "YouTube" reports YouTube, whichever comes first in the title,
// because its entry stands earlier here. Moving entries therefore changes results.
const std::vector<TitleDistraction>& titleDistractions()
{
    static const std::vector<TitleDistraction> names{
        {QStringLiteral("youtube"), QStringLiteral("YouTube")},
        {QStringLiteral("netflix"), QStringLiteral("Netflix")},
        {QStringLiteral("prime video"), QStringLiteral("Prime Video")},
        {QStringLiteral("hotstar"), QStringLiteral("Hotstar")},
        {QStringLiteral("disney+"), QStringLiteral("Disney+")},
        {QStringLiteral("crunchyroll"), QStringLiteral("Crunchyroll")},
        {QStringLiteral("twitch"), QStringLiteral("Twitch")},
        {QStringLiteral("instagram"), QStringLiteral("Instagram")},
        {QStringLiteral("facebook"), QStringLiteral("Facebook")},
        {QStringLiteral("tiktok"), QStringLiteral("TikTok")},
        {QStringLiteral("reddit"), QStringLiteral("Reddit")},
        {QStringLiteral("pinterest"), QStringLiteral("Pinterest")},
        {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")},
        {QStringLiteral("telegram"), QStringLiteral("Telegram")},
        {QStringLiteral("discord"), QStringLiteral("Discord")},
        {QStringLiteral("spotify"), QStringLiteral("Spotify")},
        {QStringLiteral("chess.com"), QStringLiteral("Chess.com")},
        {QStringLiteral("roblox"), QStringLiteral("Roblox")},
    };
    return names;
}

// Searched as plain substrings, with no check of word borders. The space in " private)" matters:
// it matches "(Window Private)" but not "(nonprivate)".
const QStringList& privateMarkers()
{
    static const QStringList markers{
        QStringLiteral("incognito"), QStringLiteral("inprivate"), QStringLiteral("private browsing"),
        QStringLiteral("(private)"), QStringLiteral(" private)"),
    };
    return markers;
}

// meaningfulWords drops words under four characters before it looks here, so a shorter entry would
// have no effect.
const QSet<QString>& stopWords()
{
    static const QSet<QString> words{
        QStringLiteral("with"),     QStringLiteral("from"),    QStringLiteral("that"),     QStringLiteral("this"),
        QStringLiteral("have"),     QStringLiteral("what"),    QStringLiteral("your"),     QStringLiteral("study"),
        QStringLiteral("studying"), QStringLiteral("work"),    QStringLiteral("working"),  QStringLiteral("video"),
        QStringLiteral("watch"),    QStringLiteral("learn"),   QStringLiteral("learning"), QStringLiteral("youtube"),
        QStringLiteral("finish"),   QStringLiteral("lecture"), QStringLiteral("class"),    QStringLiteral("notes"),
        QStringLiteral("unit"),     QStringLiteral("part"),    QStringLiteral("chapter"),
    };
    return words;
}

// Expects a bare host: a port or path after the name would defeat both the equality and the ending
// test.
bool isDistractingHost(const QString& host)
{
    const QString name = host.toLower();
    for (const QString& listed : distractingHosts()) {
        if (name == listed)
            return true;
        // The length test comes first because equal lengths would make the index -1. For
        // "music.youtube.com" (17) and "youtube.com" (11) the index is 5, the dot, so it matches.
        // For "notyoutube.com" (14) it is 2, a 't', so it does not.
        if (name.size() > listed.size() && name.endsWith(listed) && name[name.size() - listed.size() - 1] == u'.')
            return true;
    }
    // Web proxies and page translators spell a host's dots as dashes.
    return name.contains(QLatin1String("youtube-com")) || name.contains(QLatin1String("reddit-com"));
}

// Only case is evened out here. The caller has to strip ".exe" first, since "steam.exe" is not in
// the set.
bool isDistractingApp(const QString& processName)
{
    return distractingApps().contains(processName.toLower());
}

std::optional<QString> distractionInTitle(const QString& title)
{
    const QString text = title.toLower();
    for (const TitleDistraction& entry : titleDistractions()) {
        const qsizetype at = text.indexOf(entry.keyword);
        if (at < 0)
            continue;
        const qsizetype end = at + entry.keyword.size();
        // The edges of the title count as spaces, so a keyword may open or close it. In "lofi -
        // YouTube" the keyword starts at 7 and ends at 14, the title's length, and reading
        // text[14] would be out of range.
        const QChar before = at > 0 ? text[at - 1] : QChar(u' ');
        const QChar after = end < text.size() ? text[end] : QChar(u' ');
        // Rejects a keyword inside a longer word: in "youtubers" the next character is 'r'. The
        // search then goes on with the next table entry, not with a later occurrence of the same
        // keyword.
        if (!isAsciiLetterOrDigit(before) && !isAsciiLetterOrDigit(after))
            return entry.displayName;
    }
    return std::nullopt;
}

bool isPrivateWindow(const QString& title)
{
    const QString text = title.toLower();
    // Both calls return the same static list, so the two iterators belong to one container, as
    // any_of requires.
    return std::any_of(privateMarkers().cbegin(), privateMarkers().cend(),
                       [&](const QString& marker) { return text.contains(marker); });
}

// Cuts the text at separators and collects what lies between them; repeats merge in the set.
// "Learn C++ pointers" gives only "pointers", because "learn" is a stop word and "c" is too short.
QSet<QString> meaningfulWords(const QString& text)
{
    const QString lower = text.toLower();
    QSet<QString> words;
    qsizetype start = 0;
    // Runs one step past the last character, so that the end of the text acts as a separator and
    // the last word is collected too.
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        if (i < lower.size() && isAsciiLetterOrDigit(lower[i]))
            continue;
        const QString word = lower.mid(start, i - start);
        // Two separators in a row produce an empty word, which the length test also drops.
        if (word.size() >= 4 && !stopWords().contains(word))
            words.insert(word);
        start = i + 1;
    }
    return words;
}

bool reasonIsGoodEnough(const QString& reason)
{
    // simplified() turns tabs and line breaks into single spaces, so splitting at spaces is
    // enough. Lowercasing is needed by the letter test and makes "The" and "the" count as one
    // word.
    const QStringList words = reason.simplified().toLower().split(u' ', Qt::SkipEmptyParts);
    QStringList real;
    for (const QString& word : words)
        if (hasTwoLettersInARow(word))
            real.append(word);
    // Counted before duplicates go, so repeats help to reach eight but not six. "please" four
    // times with "let me watch this" makes eight real words but only five different ones, and
    // fails.
    if (real.size() < 8)
        return false;
    real.removeDuplicates();
    return real.size() >= 6;
}
