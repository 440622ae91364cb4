#include "services/browser/wire_json.h"

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isStrictNumber(std::string_view text)
{
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i > from;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i < text.size() && text[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < text.size() && text[i] == '.' && (++i, !digits()))
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == text.size();
}

std::optional<char16_t> hexUnit(std::string_view text)
{
    if (text.size() < 4)
        return std::nullopt;
    char16_t unit = 0;
    for (const char c : text.substr(0, 4)) {
        unit <<= 4;
        if (isDigit(c))
            unit |= char16_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            unit |= char16_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            unit |= char16_t(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return unit;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xd800 && unit <= 0xdbff;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xdc00 && unit <= 0xdfff;
}

std::string unicodeEscape(unsigned char c)
{
    static const char hex[] = "0123456789abcdef";
    return {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
}

// Rewrites what the forgiving reading takes into strict JSON of the same
// value, for nlohmann to read; what it refuses stops the rewrite. Structure
// is left to nlohmann, except the depth.
class StrictText {
public:
    explicit StrictText(std::string_view in) : _in(in) { _out.reserve(in.size()); }

    // The rewritten text, or nothing with error() telling why.
    std::optional<std::string> rewrite();
    const QString& error() const { return _error; }
    // Where a place in the rewritten text came from in the original.
    size_t originalOffset(size_t rewritten) const;

private:
    bool _string();
    bool _escape();
    bool _number();
    void _other(char c);
    bool _fail(const char* why, size_t at);
    void _mark() { _shifts.emplace_back(_out.size(), _at); }

    std::string_view _in;
    std::string _out;
    size_t _at = 0;
    int _depth = 0;
    QString _error;
    // (rewritten offset, original offset) after each piece that changed length.
    std::vector<std::pair<size_t, size_t>> _shifts;
};

std::optional<std::string> StrictText::rewrite()
{
    while (_at < _in.size()) {
        const char c = _in[_at];
        bool ok = true;
        if (c == '"')
            ok = _string();
        else if (c == '-' || c == '.' || isDigit(c))
            ok = _number();
        else if (c == '\0')
            ok = _fail("illegal value", _at);  // nlohmann would take it for the end of the text
        else if ((c == '[' || c == '{') && ++_depth > maxWireJsonDepth)
            ok = _fail("too deeply nested document", _at);
        else
            _other(c);
        if (!ok)
            return std::nullopt;
    }
    return std::move(_out);
}

void StrictText::_other(char c)
{
    if (c == ']' || c == '}')
        --_depth;
    _out += c;
    ++_at;
}

bool StrictText::_string()
{
    _out += '"';
    ++_at;
    while (_at < _in.size()) {
        const auto c = static_cast<unsigned char>(_in[_at]);
        if (c == '"') {
            _out += '"';
            ++_at;
            return true;
        }
        if (c == '\\') {
            if (!_escape())
                return false;
        } else if (c < 0x20) {
            _out += unicodeEscape(c);
            ++_at;
            _mark();
        } else {
            _out += char(c);
            ++_at;
        }
    }
    return _fail("unterminated string", _at);
}

bool StrictText::_escape()
{
    if (_at + 1 >= _in.size())
        return _fail("illegal escape sequence", _at);
    const auto escaped = static_cast<unsigned char>(_in[_at + 1]);
    if (std::string_view("\"\\/bfnrt").find(char(escaped)) != std::string_view::npos) {
        _out.append(_in.substr(_at, 2));
        _at += 2;
        return true;
    }
    if (escaped != 'u') {
        // An escaped byte stands for itself; the first byte of a longer UTF-8
        // character leaves the rest of it standing alone, which is no text.
        if (escaped >= 0x80)
            return _fail("illegal UTF-8 string", _at + 2);
        _out += unicodeEscape(escaped);
        _at += 2;
        _mark();
        return true;
    }
    const std::optional<char16_t> unit = hexUnit(_in.substr(_at + 2));
    if (!unit)
        return _fail("illegal escape sequence", _at);
    const std::string_view rest = _in.substr(_at + 6);
    if (isHighSurrogate(*unit) && rest.starts_with("\\u")) {
        if (const std::optional<char16_t> low = hexUnit(rest.substr(2)); low && isLowSurrogate(*low)) {
            _out.append(_in.substr(_at, 12));
            _at += 12;
            return true;
        }
    }
    _out.append(isHighSurrogate(*unit) || isLowSurrogate(*unit) ? "\\ufffd" : _in.substr(_at, 6));
    _at += 6;
    return true;
}

// The number runs as far as "-0.5e+3" could, with the digits of every part
// optional; it is taken when QByteArray::toDouble takes it, which refuses
// overflow and non-zero values rounded to zero.
bool StrictText::_number()
{
    const size_t from = _at;
    auto digits = [this] {
        while (_at < _in.size() && isDigit(_in[_at]))
            ++_at;
    };
    if (_in[_at] == '-')
        ++_at;
    if (_at < _in.size() && _in[_at] == '0')
        ++_at;
    else
        digits();
    if (_at < _in.size() && _in[_at] == '.')
        ++_at, digits();
    if (_at < _in.size() && (_in[_at] == 'e' || _in[_at] == 'E')) {
        ++_at;
        if (_at < _in.size() && (_in[_at] == '+' || _in[_at] == '-'))
            ++_at;
        digits();
    }
    const std::string_view number = _in.substr(from, _at - from);
    bool ok = false;
    const double value = QByteArray::fromRawData(number.data(), qsizetype(number.size())).toDouble(&ok);
    if (!ok)
        return _fail("illegal number", _at);
    // What could go on a number ends this one badly ("1.5.5", "1.e5e3"):
    // without this check a rewritten number would swallow it.
    if (_at < _in.size() && std::string_view("0123456789.eE+-").find(_in[_at]) != std::string_view::npos)
        return _fail("syntax error", _at);
    if (isStrictNumber(number)) {
        _out.append(number);
    } else {
        _out.append(QByteArray::number(value, 'g', 17).toStdString());
        _mark();
    }
    return true;
}

bool StrictText::_fail(const char* why, size_t at)
{
    _error = QStringLiteral("%1 at offset %2").arg(QLatin1String(why)).arg(at);
    return false;
}

size_t StrictText::originalOffset(size_t rewritten) const
{
    size_t original = rewritten;
    for (const auto& [out, in] : _shifts) {
        if (out > rewritten)
            break;
        original = in + (rewritten - out);
    }
    return original;
}

}  // namespace

std::optional<nlohmann::ordered_json> readWireJson(const QString& text, QString* error)
{
    const QByteArray utf8 = text.toUtf8();
    StrictText strict(std::string_view(utf8.constData(), size_t(utf8.size())));
    const std::optional<std::string> rewritten = strict.rewrite();
    if (!rewritten) {
        if (error)
            *error = strict.error();
        return std::nullopt;
    }
    try {
        return nlohmann::ordered_json::parse(*rewritten);
    } catch (const nlohmann::ordered_json::parse_error& problem) {
        // Its own text would quote what it read.
        if (error)
            *error = QStringLiteral("syntax error at offset %1")
                         .arg(strict.originalOffset(problem.byte > 0 ? problem.byte - 1 : 0));
    } catch (const nlohmann::ordered_json::exception&) {
        if (error)
            *error = QStringLiteral("syntax error");
    }
    return std::nullopt;
}

QString wireJsonText(const nlohmann::ordered_json& message)
{
    return QString::fromStdString(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
