// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Where the scanner's bytes come from: a zip member of a workbook, or a string in the tests.
class XmlByteSource
{
public:
    virtual ~XmlByteSource() = default;

    // Puts up to `capacity` bytes at `into` and returns how many; 0 once the source is
    // exhausted, -1 when it cannot be read (failure() then says why).
    virtual std::ptrdiff_t read(char *into, std::size_t capacity) = 0;
    virtual QString failure() const { return QStringLiteral("the data cannot be read"); }
};

// A streaming reader of the XML that workbook parts are written in: elements, attributes
// in either quote, the five named entities and numeric character references, CDATA;
// comments, processing instructions and the XML declaration are passed over. Names are
// reported without their namespace prefix, since Strict and transitional workbooks, and
// the odd generator, bind other prefixes to other namespaces for the same elements.
//
// It pulls its bytes in chunks, so a part of any size costs one chunk of memory, and it
// checks what a damaged part gets wrong: unbalanced or mismatched tags, text outside the
// root element, unknown entities, a part that ends early, NUL bytes (which no text part
// holds, but damaged data that still inflates may). A part with a document type declaration is
// refused: workbooks never carry one, and expanding its entities is how XML bombs work.
class XmlScanner
{
public:
    enum class Token { StartElement, EndElement, Text, EndOfDocument, Error };

    explicit XmlScanner(XmlByteSource &source, std::size_t chunkSize = 128 * 1024);
    ~XmlScanner();
    XmlScanner(const XmlScanner &) = delete;
    XmlScanner &operator=(const XmlScanner &) = delete;

    // The next token. An empty element <a/> gives a StartElement and an EndElement. After the
    // root element's end comes EndOfDocument; whatever follows it is not read. After Error,
    // every call gives Error again.
    Token next();

    // The views below describe the last token only (empty for other kinds of token) and stay
    // valid until the next call of next().

    // The local name (no prefix) of the element just started or ended.
    std::string_view name() const { return elementName; }
    // Of the element just started or ended: 1 for the root element.
    int depth() const { return elementDepth; }
    // The value of the current start tag's attribute with this local name, entities decoded.
    std::optional<std::string_view> attribute(std::string_view localName) const;
    // The characters of a Text token, UTF-8, entities decoded and line ends normalised. Long
    // texts may arrive as several Text tokens in a row.
    std::string_view text() const { return textView; }

    // What went wrong, in English, with the byte offset in the part.
    QString errorText() const { return error; }

    // Far beyond what any workbook part holds; more means a damaged or hostile part, and
    // reading on would only fill the memory.
    static constexpr std::size_t maxMarkupBytes = 1024 * 1024;
    static constexpr std::size_t maxAttributes = 1024;
    static constexpr int maxDepth = 1024;
    static constexpr std::size_t maxOpenNameBytes = 64 * 1024; // the names of all open elements

private:
    enum class Step { Produced, Skipped, NeedMore, Failed };

    struct Attribute
    {
        std::string_view localName;
        std::string_view value;
        bool needsDecoding = false;
        std::size_t decodedStart = 0; // in attributeText, once decoded
        std::size_t decodedLength = 0;
    };

    Step scanAtPosition(Token &token);
    Token endEmptyElement();
    std::string_view innermostOpenName() const;
    bool openElement(std::string_view qualifiedName);
    void closeElement();
    Step scanStartTag(Token &token);
    Step scanAttribute(const char *&p, const char *end);
    bool decodeAttributes();
    Step scanEndTag(Token &token);
    Step produceEndTag(Token &token, const char *name, const char *nameEnd, const char *close);
    Step scanBang(Token &token);
    Step scanComment();
    Step scanCdata(Token &token);
    Step scanProcessingInstruction();
    bool checkXmlDeclaration(std::string_view declaration);
    Step scanText(Token &token);
    Token finishInput();

    bool start();
    bool rejectNulBytes(std::size_t from);
    bool refill();
    Step needMore(const char *where);
    Step failStep(const QString &why);
    bool fail(const QString &why);

    XmlByteSource &source;
    std::unique_ptr<char[]> buffer;
    std::size_t capacity;
    std::size_t position = 0;    // next byte to scan
    std::size_t filled = 0;      // bytes in the buffer
    std::uint64_t discarded = 0; // bytes of the part before buffer[0]
    bool sourceEnded = false;
    bool started = false;
    bool failed = false;
    bool rootClosed = false;
    bool pendingEnd = false;
    bool inComment = false;
    bool inCdata = false;

    // Qualified names of the open elements, one after the other.
    std::unique_ptr<char[]> openNames;
    std::size_t openNamesUsed = 0;
    std::unique_ptr<std::uint32_t[]> openNameStarts;
    int openDepth = 0;

    std::string_view elementName;
    int elementDepth = 0;
    std::unique_ptr<Attribute[]> attributes; // of the current start tag
    std::size_t attributeCount = 0;
    std::string attributeText;
    std::string_view textView;
    std::string decodedText;
    QString error;
};
