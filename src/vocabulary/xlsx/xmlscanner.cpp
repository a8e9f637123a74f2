// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/xlsx/xmlscanner.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What each byte means to the scanner's loops, so that each loop tests one table entry per
// byte instead of a row of comparisons.
// NUL stops every loop: the buffer holds one after its data, and the data holds none (the
// scanner refuses a part with NUL bytes), so the loops need no test for the buffer's end.
enum ByteClass : unsigned char {
    EndsName = 1,   // white space, XML delimiters
    Colon = 2,      // between a prefix and a local name
    StopsText = 4,  // '<' ends character data; '&' and '\r' need decoding
    StopsValue = 8, // quotes end an attribute value; '<' is wrong there; '&', '\t', '\n',
                    // '\r' need decoding
    IsSpace = 16,
};

struct ByteClasses
{
    unsigned char table[256] = {};
    constexpr ByteClasses()
    {
        for (const char c : {' ', '\t', '\r', '\n', '/', '>', '=', '<', '"', '\'', '&', '?', '!'})
            table[static_cast<unsigned char>(c)] |= EndsName;
        table[0] |= EndsName | StopsText | StopsValue;
        table[static_cast<unsigned char>(':')] |= Colon;
        for (const char c : {'<', '&', '\r'})
            table[static_cast<unsigned char>(c)] |= StopsText;
        for (const char c : {'"', '\'', '<', '&', '\t', '\n', '\r'})
            table[static_cast<unsigned char>(c)] |= StopsValue;
        for (const char c : {' ', '\t', '\r', '\n'})
            table[static_cast<unsigned char>(c)] |= IsSpace;
    }
    unsigned char operator[](char c) const { return table[static_cast<unsigned char>(c)]; }
};
constexpr ByteClasses byteClass;

// Both stop at the NUL after the data at the latest.
const char *skipSpace(const char *p)
{
    while (byteClass[*p] & IsSpace)
        ++p;
    return p;
}

// Scans a name; `localName` is set to where its part after a prefix starts. Name bytes
// have no class at all, so the loop tests one table entry per byte.
const char *scanName(const char *p, const char *&localName)
{
    localName = p;
    for (;; ++p) {
        const unsigned char kind = byteClass[*p];
        if (kind == 0)
            continue;
        if (kind & EndsName)
            break;
        localName = p + 1;
    }
    return p;
}

// The names in a workbook part are a few bytes long: a loop beats a call of memcmp.
bool sameBytes(const char *a, const char *b, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

bool allSpace(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), isSpace);
}

const char *find(const char *from, const char *end, char c)
{
    return static_cast<const char *>(std::memchr(from, c, std::size_t(end - from)));
}

// Where a two-character terminator such as "?>" or "]]" + ">" first ends at or after `from`,
// or null.
const char *findTerminator(const char *from, const char *end, std::string_view terminator)
{
    const std::size_t lead = terminator.size() - 1;
    for (const char *p = from + lead; p < end; ++p) {
        p = find(p, end, terminator.back());
        if (!p)
            return nullptr;
        if (std::memcmp(p - lead, terminator.data(), lead) == 0)
            return p + 1;
    }
    return nullptr;
}

// What XML allows in a document: no NUL, no other control character than tab and line
// ends, no lone surrogate.
bool isXmlCharacter(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8(std::uint32_t c, std::string &out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// "#65", "#x41": the character's number, or a value outside Unicode when malformed.
std::uint32_t characterNumber(std::string_view digits)
{
    const bool hex = !digits.empty() && digits.front() == 'x';
    if (hex)
        digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 8)
        return 0xFFFFFFFF;
    std::uint32_t value = 0;
    for (const char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0xFFFFFFFF;
        value = value * (hex ? 16 : 10) + std::uint32_t(digit);
        if (value > 0x10FFFF)
            return 0xFFFFFFFF;
    }
    return value;
}

// Appends the character that a reference (the part between '&' and ';') stands for. Only
// the predefined entities exist: the scanner reads no document type declaration.
bool appendReference(std::string_view name, std::string &out)
{
    if (!name.empty() && name.front() == '#') {
        const std::uint32_t c = characterNumber(name.substr(1));
        if (!isXmlCharacter(c))
            return false;
        appendUtf8(c, out);
        return true;
    }
    static const std::pair<std::string_view, char> predefined[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto &[entity, character] : predefined) {
        if (name == entity) {
            out += character;
            return true;
        }
    }
    return false;
}

// "&#x0010FFFF;" and a little more: a reference that has no ';' this soon is broken.
constexpr std::size_t maxReferenceLength = 16;

// Turns raw character data into the characters it stands for: references resolved, line
// ends normalised to \n (in an attribute value, white space to spaces), as an XML parser
// delivers them. Returns an empty string on success, else what is wrong.
QString decodeCharacters(std::string_view raw, bool inAttribute, bool references, std::string &out)
{
    const char *p = raw.data();
    const char *const end = p + raw.size();
    while (p < end) {
        const char c = *p;
        if (c == '&' && references) {
            const std::size_t span = std::min(std::size_t(end - p - 1), maxReferenceLength);
            const char *semicolon = find(p + 1, p + 1 + span, ';');
            if (!semicolon)
                return QStringLiteral("an '&' that starts no reference");
            const std::string_view name(p + 1, std::size_t(semicolon - p - 1));
            if (!appendReference(name, out))
                return QStringLiteral("the unknown reference &%1;")
                    .arg(QString::fromUtf8(name.data(), int(name.size())));
            p = semicolon + 1;
        } else if (c == '\r') {
            out += inAttribute ? ' ' : '\n';
            ++p;
            if (p < end && *p == '\n')
                ++p;
        } else if (inAttribute && (c == '\t' || c == '\n')) {
            out += ' ';
            ++p;
        } else {
            const unsigned char stops = inAttribute ? StopsValue : StopsText;
            const char *runEnd = p + 1;
            while (runEnd < end && !(byteClass[*runEnd] & stops))
                ++runEnd;
            out.append(p, std::size_t(runEnd - p));
            p = runEnd;
        }
    }
    return QString();
}

// Where a text run that stops at the end of the bytes read so far may safely end: not in
// the middle of a reference, and not between the \r and \n of a line end.
const char *safeRunEnd(const char *begin, const char *end)
{
    const char *tailStart = end - std::min(std::size_t(end - begin), maxReferenceLength);
    for (const char *p = end; p > tailStart; --p) {
        if (p[-1] == ';')
            break;
        if (p[-1] == '&') {
            end = p - 1;
            break;
        }
    }
    if (end > begin && end[-1] == '\r')
        --end;
    return end;
}

} // namespace

XmlScanner::XmlScanner(XmlByteSource &source, std::size_t chunkSize)
    : source(source), buffer(new char[chunkSize + 1]), capacity(chunkSize),
      openNames(new char[maxOpenNameBytes]), openNameStarts(new std::uint32_t[maxDepth]),
      attributes(new Attribute[maxAttributes])
{
    buffer[0] = '\0';
}

XmlScanner::~XmlScanner() = default;

std::optional<std::string_view> XmlScanner::attribute(std::string_view localName) const
{
    for (std::size_t i = 0; i < attributeCount; ++i) {
        const std::string_view name = attributes[i].localName;
        if (name.size() == localName.size() &&
            sameBytes(name.data(), localName.data(), name.size()))
            return attributes[i].value;
    }
    return std::nullopt;
}

XmlScanner::Token XmlScanner::next()
{
    // What the last token showed may point into a buffer that the next refill frees.
    attributeCount = 0;
    textView = {};
    if (pendingEnd)
        return endEmptyElement(); // its name still lies in the buffer, which has not moved
    elementName = {};
    if (failed || rootClosed || !started) {
        if (failed)
            return Token::Error;
        if (rootClosed)
            return Token::EndOfDocument;
        if (!start())
            return Token::Error;
    }
    for (;;) {
        Token token = Token::Error;
        Step step = Step::NeedMore;
        if (position < filled)
            step = scanAtPosition(token);
        else if (sourceEnded)
            return finishInput();
        if (step == Step::Produced)
            return token;
        if (step == Step::Failed)
            return Token::Error;
        // At the end of the source the scanners see sourceEnded and say what is cut off.
        if (step == Step::NeedMore && !refill() && failed)
            return Token::Error;
    }
}

// The NUL after the data makes buffer[position + 1] safe to look at.
inline XmlScanner::Step XmlScanner::scanAtPosition(Token &token)
{
    if (inComment || inCdata)
        return inComment ? scanComment() : scanCdata(token);
    if (buffer[position] != '<')
        return scanText(token);
    switch (buffer[position + 1]) {
    case '/':
        return scanEndTag(token);
    case '!':
        return scanBang(token);
    case '?':
        return scanProcessingInstruction();
    default:
        return scanStartTag(token);
    }
}

XmlScanner::Token XmlScanner::endEmptyElement()
{
    pendingEnd = false;
    closeElement();
    return Token::EndElement;
}

std::string_view XmlScanner::innermostOpenName() const
{
    const std::uint32_t start = openNameStarts[openDepth - 1];
    return std::string_view(openNames.get() + start, openNamesUsed - start);
}

bool XmlScanner::openElement(std::string_view qualifiedName)
{
    if (openDepth >= maxDepth || qualifiedName.size() > maxOpenNameBytes - openNamesUsed)
        return fail(QStringLiteral("elements nested deeper than %1").arg(maxDepth));
    openNameStarts[openDepth++] = std::uint32_t(openNamesUsed);
    char *to = openNames.get() + openNamesUsed;
    for (const char c : qualifiedName) // a few bytes: a loop beats a call of memcpy
        *to++ = c;
    openNamesUsed += qualifiedName.size();
    return true;
}

void XmlScanner::closeElement()
{
    openNamesUsed = openNameStarts[--openDepth];
    rootClosed = openDepth == 0;
}

XmlScanner::Step XmlScanner::scanStartTag(Token &token)
{
    const char *const begin = buffer.get() + position;
    const char *const end = buffer.get() + filled;
    const char *p = begin + 1;
    const char *localName;
    const char *nameEnd = scanName(p, localName);
    if (nameEnd == end)
        return needMore("a tag");
    if (nameEnd == p)
        return failStep(QStringLiteral("a '<' that starts no tag"));
    const std::string_view qualifiedName(p, std::size_t(nameEnd - p));
    p = nameEnd;
    attributeCount = 0;
    bool anyToDecode = false;
    bool empty = false;
    for (;;) {
        const char *afterSpace = skipSpace(p);
        if (afterSpace == end)
            return needMore("a tag");
        if (*afterSpace == '>') {
            p = afterSpace + 1;
            break;
        }
        if (*afterSpace == '/') {
            if (afterSpace + 1 == end)
                return needMore("a tag");
            if (afterSpace[1] != '>')
                return failStep(QStringLiteral("a '/' inside a tag"));
            empty = true;
            p = afterSpace + 2;
            break;
        }
        if (afterSpace == p)
            return failStep(QStringLiteral("attributes without white space between them"));
        if (attributeCount == maxAttributes)
            return failStep(QStringLiteral("more than %1 attributes in a tag").arg(maxAttributes));
        p = afterSpace;
        const Step step = scanAttribute(p, end);
        if (step != Step::Produced)
            return step;
        anyToDecode |= attributes[attributeCount - 1].needsDecoding;
    }
    if (anyToDecode && !decodeAttributes())
        return Step::Failed;
    if (!openElement(qualifiedName))
        return Step::Failed;
    elementName = std::string_view(localName, std::size_t(nameEnd - localName));
    elementDepth = openDepth;
    pendingEnd = empty;
    position = std::size_t(p - buffer.get());
    token = Token::StartElement;
    return Step::Produced;
}

XmlScanner::Step XmlScanner::scanAttribute(const char *&p, const char *end)
{
    const char *localName;
    const char *nameEnd = scanName(p, localName);
    if (nameEnd == end)
        return needMore("a tag");
    if (nameEnd == p)
        return failStep(
            QStringLiteral("the character '%1' inside a tag").arg(QChar::fromLatin1(*p)));
    const char *q = skipSpace(nameEnd);
    if (q == end)
        return needMore("a tag");
    if (*q != '=')
        return failStep(QStringLiteral("an attribute without a value"));
    q = skipSpace(q + 1);
    if (q == end)
        return needMore("a tag");
    const char quote = *q;
    if (quote != '"' && quote != '\'')
        return failStep(QStringLiteral("an attribute value without quotes"));
    const char *const valueBegin = ++q;
    bool toDecode = false;
    for (;; ++q) {
        if (!(byteClass[*q] & StopsValue))
            continue;
        if (*q == quote)
            break;
        if (q == end)
            return needMore("a tag");
        if (*q == '<')
            return failStep(QStringLiteral("a '<' inside an attribute value"));
        toDecode |= *q != '"' && *q != '\'';
    }
    Attribute &attribute = attributes[attributeCount++];
    attribute.localName = std::string_view(localName, std::size_t(nameEnd - localName));
    attribute.value = std::string_view(valueBegin, std::size_t(q - valueBegin));
    attribute.needsDecoding = toDecode;
    p = q + 1;
    return Step::Produced;
}

// Decoded values go to one string; their views are made once it no longer grows.
bool XmlScanner::decodeAttributes()
{
    attributeText.clear();
    for (std::size_t i = 0; i < attributeCount; ++i) {
        Attribute &attribute = attributes[i];
        if (!attribute.needsDecoding)
            continue;
        attribute.decodedStart = attributeText.size();
        const QString why = decodeCharacters(attribute.value, true, true, attributeText);
        if (!why.isEmpty())
            return fail(why);
        attribute.decodedLength = attributeText.size() - attribute.decodedStart;
    }
    for (std::size_t i = 0; i < attributeCount; ++i) {
        Attribute &attribute = attributes[i];
        if (attribute.needsDecoding)
            attribute.value = std::string_view(attributeText.data() + attribute.decodedStart,
                                               attribute.decodedLength);
    }
    return true;
}

// Nearly every end tag is the innermost open name and a '>', so that is tried first; the
// whole scan below also tells what else it is, or what is wrong with it.
XmlScanner::Step XmlScanner::scanEndTag(Token &token)
{
    const char *const begin = buffer.get() + position;
    const char *const end = buffer.get() + filled;
    const char *p = begin + 2;
    if (openDepth > 0) {
        const std::string_view open = innermostOpenName();
        if (std::size_t(end - p) > open.size() && p[open.size()] == '>' &&
            sameBytes(p, open.data(), open.size()))
            return produceEndTag(token, p, p + open.size(), p + open.size());
    }
    const char *localName;
    const char *nameEnd = scanName(p, localName);
    if (nameEnd == end)
        return needMore("an end tag");
    const std::string_view qualifiedName(p, std::size_t(nameEnd - p));
    const char *close = skipSpace(nameEnd);
    if (close == end)
        return needMore("an end tag");
    if (*close != '>' || qualifiedName.empty())
        return failStep(QStringLiteral("a malformed end tag"));
    if (openDepth == 0)
        return failStep(QStringLiteral("an end tag outside the root element"));
    const std::string_view open = innermostOpenName();
    if (open != qualifiedName)
        return failStep(QStringLiteral("</%1> where </%2> belongs")
                            .arg(QString::fromUtf8(qualifiedName.data(), int(qualifiedName.size())),
                                 QString::fromUtf8(open.data(), int(open.size()))));

    return produceEndTag(token, p, nameEnd, close);
}

XmlScanner::Step XmlScanner::produceEndTag(Token &token, const char *name, const char *nameEnd,
                                           const char *close)
{
    const char *localName = name;
    scanName(name, localName);
    elementName = std::string_view(localName, std::size_t(nameEnd - localName));
    elementDepth = openDepth;
    closeElement();
    position = std::size_t(close + 1 - buffer.get());
    token = Token::EndElement;
    return Step::Produced;
}

// "<!": a comment, CDATA, or a document type declaration.
XmlScanner::Step XmlScanner::scanBang(Token &token)
{
    const std::string_view available(buffer.get() + position, filled - position);
    const std::string_view comment = "<!--";
    const std::string_view cdata = "<![CDATA[";
    const std::string_view doctype = "<!DOCTYPE";
    for (const std::string_view opening : {comment, cdata, doctype}) {
        if (available.size() < opening.size() && opening.substr(0, available.size()) == available)
            return needMore("markup");
    }
    if (available.substr(0, comment.size()) == comment) {
        position += comment.size();
        inComment = true;
        return scanComment();
    }
    if (available.substr(0, cdata.size()) == cdata) {
        if (openDepth == 0)
            return failStep(QStringLiteral("CDATA outside the root element"));
        position += cdata.size();
        inCdata = true;
        return scanCdata(token);
    }
    if (available.substr(0, doctype.size()) == doctype)
        return failStep(QStringLiteral("a document type declaration, which workbook parts never "
                                       "carry (its entities are not expanded)"));
    return failStep(QStringLiteral("a '<!' that starts no comment or CDATA"));
}

// Comments may be long: what is passed over is dropped from the buffer as it goes.
XmlScanner::Step XmlScanner::scanComment()
{
    const char *const begin = buffer.get() + position;
    const char *const end = buffer.get() + filled;
    if (const char *after = findTerminator(begin, end, "-->")) {
        inComment = false;
        position = std::size_t(after - buffer.get());
        return Step::Skipped;
    }
    // Keep what could be the start of "-->".
    position = std::max(position, filled - std::min<std::size_t>(filled, 2));
    return needMore("a comment");
}

XmlScanner::Step XmlScanner::scanCdata(Token &token)
{
    const char *const begin = buffer.get() + position;
    const char *const end = buffer.get() + filled;
    const char *runEnd;
    if (const char *after = findTerminator(begin, end, "]]>")) {
        runEnd = after - 3;
        inCdata = false;
        position = std::size_t(after - buffer.get());
    } else {
        if (sourceEnded)
            return failStep(QStringLiteral("the part ends inside CDATA"));
        // Keep what could be the start of "]]>", and a \r whose \n may follow.
        runEnd = end - std::min<std::size_t>(filled - position, 2);
        if (runEnd > begin && runEnd[-1] == '\r')
            --runEnd;
        if (runEnd == begin)
            return Step::NeedMore;
        position = std::size_t(runEnd - buffer.get());
    }
    const std::string_view raw(begin, std::size_t(runEnd - begin));
    textView = raw;
    if (raw.find('\r') != std::string_view::npos) {
        decodedText.clear();
        decodeCharacters(raw, false, false, decodedText);
        textView = decodedText;
    }
    token = Token::Text;
    return Step::Produced;
}

XmlScanner::Step XmlScanner::scanProcessingInstruction()
{
    const char *const begin = buffer.get() + position;
    const char *const end = buffer.get() + filled;
    const char *after = findTerminator(begin + 2, end, "?>");
    if (!after)
        return needMore("a processing instruction");
    const std::string_view instruction(begin + 2, std::size_t(after - 2 - (begin + 2)));
    if (instruction.substr(0, 3) == "xml" && (instruction.size() == 3 || isSpace(instruction[3])) &&
        !checkXmlDeclaration(instruction))
        return Step::Failed;
    position = std::size_t(after - buffer.get());
    return Step::Skipped;
}

// Only UTF-8 parts are read (Excel writes nothing else); another declared encoding is
// refused rather than misread.
bool XmlScanner::checkXmlDeclaration(std::string_view declaration)
{
    const auto at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return true;
    std::string_view rest = declaration.substr(at + 8);
    while (!rest.empty() && (isSpace(rest.front()) || rest.front() == '='))
        rest.remove_prefix(1);
    if (rest.empty() || (rest.front() != '"' && rest.front() != '\''))
        return fail(QStringLiteral("a malformed XML declaration"));
    const char quote = rest.front();
    rest.remove_prefix(1);
    const std::string_view encoding = rest.substr(0, rest.find(quote));
    const QString name = QString::fromLatin1(encoding.data(), int(encoding.size()));
    if (name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0)
        return true;
    return fail(QStringLiteral("the part is encoded as %1; only UTF-8 parts are read").arg(name));
}

XmlScanner::Step XmlScanner::scanText(Token &token)
{
    const char *const begin = buffer.get() + position;
    const char *const end = buffer.get() + filled;
    bool toDecode = false;
    const char *runEnd = begin;
    for (;; ++runEnd) {
        if (byteClass[*runEnd] & StopsText) {
            if (*runEnd == '<' || runEnd == end)
                break;
            toDecode = true;
        }
    }
    if (runEnd == end && !sourceEnded)
        runEnd = safeRunEnd(begin, end);
    if (runEnd == begin)
        return Step::NeedMore;
    const std::string_view raw(begin, std::size_t(runEnd - begin));
    position = std::size_t(runEnd - buffer.get());
    if (openDepth == 0) {
        if (!allSpace(raw))
            return failStep(QStringLiteral("text outside the root element"));
        return Step::Skipped;
    }
    textView = raw;
    if (toDecode) {
        decodedText.clear();
        const QString why = decodeCharacters(raw, false, true, decodedText);
        if (!why.isEmpty())
            return failStep(why);
        textView = decodedText;
    }
    token = Token::Text;
    return Step::Produced;
}

XmlScanner::Token XmlScanner::finishInput()
{
    if (openDepth > 0) {
        const std::string_view open = innermostOpenName();
        fail(QStringLiteral("the part ends inside <%1>")
                 .arg(QString::fromUtf8(open.data(), int(open.size()))));
        return Token::Error;
    }
    fail(QStringLiteral("the part holds no element"));
    return Token::Error;
}

// Reads the first bytes: UTF-16 and UTF-32 parts (with a byte order mark, or a "<" with NUL
// bytes beside it) are refused before their NUL bytes pass for damage, and the byte order
// mark that some writers put before a UTF-8 part is passed over.
bool XmlScanner::start()
{
    while (filled < 4 && refill()) {
    }
    started = true;
    if (failed)
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.get());
    if (filled >= 2 &&
        ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE) ||
         (bytes[0] == 0 && bytes[1] != 0) || (bytes[0] == '<' && bytes[1] == 0)))
        return fail(QStringLiteral("the part is encoded as UTF-16 or UTF-32; only UTF-8 parts "
                                   "are read"));
    if (!rejectNulBytes(0))
        return false;
    if (filled >= 3 && std::memcmp(buffer.get(), "\xEF\xBB\xBF", 3) == 0)
        position = 3;
    return true;
}

// A part holds no NUL byte; where one shows, the part is damaged or no text at all.
bool XmlScanner::rejectNulBytes(std::size_t from)
{
    const char *begin = buffer.get() + from;
    if (const char *nul = find(begin, buffer.get() + filled, '\0')) {
        position = std::size_t(nul - buffer.get());
        return fail(QStringLiteral("a NUL byte, which no text part holds"));
    }
    return true;
}

bool XmlScanner::refill()
{
    if (sourceEnded)
        return false;
    if (position > 0) {
        const std::size_t kept = filled - position;
        std::memmove(buffer.get(), buffer.get() + position, kept);
        discarded += position;
        // Views into the buffer are dead by now: refill runs only while a token is scanned.
        position = 0;
        filled = kept;
        buffer[filled] = '\0';
    }
    if (filled == capacity) {
        if (capacity >= maxMarkupBytes)
            return fail(QStringLiteral("markup longer than %1 bytes").arg(maxMarkupBytes));
        std::unique_ptr<char[]> larger(new char[capacity * 2 + 1]);
        std::memcpy(larger.get(), buffer.get(), filled + 1);
        buffer = std::move(larger);
        capacity *= 2;
    }
    const std::ptrdiff_t count = source.read(buffer.get() + filled, capacity - filled);
    if (count < 0)
        return fail(source.failure());
    if (count == 0) {
        sourceEnded = true;
        return false;
    }
    const std::size_t fresh = filled;
    filled += std::size_t(count);
    buffer[filled] = '\0';
    // The first bytes are checked once there are enough of them to tell UTF-16 by.
    return !started || rejectNulBytes(fresh);
}

XmlScanner::Step XmlScanner::needMore(const char *where)
{
    if (sourceEnded)
        return failStep(QStringLiteral("the part ends inside %1").arg(QLatin1String(where)));
    return Step::NeedMore;
}

XmlScanner::Step XmlScanner::failStep(const QString &why)
{
    fail(why);
    return Step::Failed;
}

bool XmlScanner::fail(const QString &why)
{
    if (!failed) {
        failed = true;
        error = QStringLiteral("%1 (at byte %2)").arg(why).arg(discarded + position);
    }
    return false;
}
