#pragma once
// One finding of the analyser: message number, location, parameters and four
// flag bytes. The diagnostics-file reader builds and completes a diagnostic
// (flags, parameters) right after construction; nothing changes it later.

#include "core/U_Ref.h"
#include "diagnostics/M_ParamType.h"
#include "diagnostics/U_LocationData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The parameters of a diagnostic, in order, with the part of std::vector's
// interface that their users need. One is kept inside the owner itself,
// more in a block of their own (from the reader's chunks, see ReadArena):
// a file brings millions of diagnostics, many with none or one parameter,
// and every byte of the owner counts for each of them. Copies share the
// parameters.
//
// A text or text-list parameter added by appendText or appendList is kept as
// its bytes alone (see ParamRecord.h), until an entry of the list is first
// looked at (operator[], begin, end, copying); then every such parameter
// becomes its M_ParamStringType or M_ParamListType. A reader of millions of
// diagnostics whose parameters nobody looks at pays only for their bytes.
class M_ParamList {
public:
    using value_type = U_RefPtr<M_ParamType>;
    using size_type = std::size_t;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    M_ParamList() noexcept;
    M_ParamList(const M_ParamList& other);
    // Basic guarantee: on an allocation failure the list is left empty.
    M_ParamList& operator=(const M_ParamList& other);
    // Lets go of the parameters, first one first.
    ~M_ParamList();

    size_type size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_type capacity() const { return m_capacity & capacityBits; }
    // Looking at the entries turns the texts kept as bytes into parameters;
    // that fails only with the standard allocation error.
    value_type& operator[](size_type i) { return entries()[i]; }
    const value_type& operator[](size_type i) const { return entries()[i]; }
    iterator begin() { return entries(); }
    iterator end() { return entries() + m_size; }
    const_iterator begin() const { return entries(); }
    const_iterator end() const { return entries() + m_size; }

    // Appends; on an allocation failure the list stays as it was.
    void push_back(const value_type& param);
    void push_back(value_type&& param);
    // Appends a text parameter of the `size` bytes at `data` (NUL bytes
    // included), kept as bytes until the entries are looked at; on an
    // allocation failure the list stays as it was.
    void appendText(const char* data, size_type size);
    // Appends a text-list parameter of the items, kept as bytes in the same
    // way.
    void appendList(const std::vector<std::string>& items);
    // Makes room for `count` parameters in all.
    void reserve(size_type count);
    // Lets go of the parameters, first one first; the room stays.
    void clear();

private:
    static constexpr std::uint32_t inlineCapacity = 1;
    // Bit 31 of m_capacity: some entry may still be kept as bytes.
    static constexpr std::uint32_t compactBit = 0x80000000u;
    static constexpr std::uint32_t capacityBits = 0x7FFFFFFFu;
    void grow(size_type capacity);
    // Lets go of a block of `capacity` entries that grow made.
    static void releaseBlock(value_type* block, size_type capacity) noexcept;
    // Turns every parameter kept as bytes into its object.
    void materialize();
    value_type* entries() const
    {
        if (m_capacity & compactBit) const_cast<M_ParamList*>(this)->materialize();
        return const_cast<M_ParamList*>(this)->data();
    }
    bool onHeap() const { return capacity() > inlineCapacity; }
    value_type* data() { return onHeap() ? m_storage.heap : m_storage.items; }
    const value_type* data() const { return onHeap() ? m_storage.heap : m_storage.items; }
    // The entry's bits: a parameter's address, or a record's (kept as
    // bytes) with bit 0 set.
    std::uintptr_t& word(size_type i) { return *reinterpret_cast<std::uintptr_t*>(data() + i); }

    // The entries in place while they fit, else a block of capacity()
    // entries. Entries from m_size on are empty.
    union Storage {
        Storage() noexcept {}
        ~Storage() {}
        value_type items[inlineCapacity];
        value_type* heap;
    };
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = inlineCapacity;
    Storage m_storage;
};

class M_Diagnostic : public U_Ref {
public:
    // Message 0, no location, no parameters, flags 0.
    M_Diagnostic();
    // No location (the old-format reader sets it afterwards).
    explicit M_Diagnostic(std::int32_t message);
    M_Diagnostic(std::int32_t message, const U_LocationHandle& location);
    // Copies every field; the parameters are shared, not deep-copied.
    M_Diagnostic(const M_Diagnostic& other);
    M_Diagnostic& operator=(const M_Diagnostic& other);
    // Releases the parameters, then the location.
    ~M_Diagnostic() override;

    int paramCount() const { return static_cast<int>(params.size()); }
    // Parameter i (0 <= i < paramCount()); the diagnostic keeps holding it.
    M_ParamType* param(int i) const { return params[static_cast<std::size_t>(i)].get(); }
    // Some parameter is a message list with at least one diagnostic.
    bool hasMsgListParam() const;

    // Each makes one parameter and appends it; they fail only with the
    // standard allocation error (or an encoding error of toEncoding).
    void addStringParam(const std::string& text);
    void addStringParam(const char* text);
    // The text passed through toEncoding(text, eceEUC).
    void addConvertedStringParam(const std::string& text);
    // filenameForOutput of the file, passed through toEncoding(..., eceEUC).
    void addFilenameParam(const U_Filename& file);
    // The number's decimal text, no sign.
    void addNumberParam(std::uint32_t number);
    void addEntityParam(const U_RefPtr<U_EntityDisplayName>& displayName, std::uint8_t kind);
    void addListParam(const std::vector<std::string>& items);
    // As above, taking the items over.
    void addListParam(std::vector<std::string>&& items);
    // Sorted by diagnosticLess first when option `debug` holds "sort-messages"
    // (asked once per process, at the first call).
    void addMsgListParam(std::vector<U_RefPtr<M_Diagnostic>> diagnostics);
    // A list of the one diagnostic, never sorted.
    void addMsgListParam(const U_RefPtr<M_Diagnostic>& diagnostic);

    // Same location (same object, or same file, line and column; no location
    // equals only no location), same message number, all four flags, and
    // parameter texts equal pairwise.
    bool operator==(const M_Diagnostic& other) const;
    bool operator!=(const M_Diagnostic& other) const { return !(*this == other); }

    // "file:line[:column]: Msg=N #params=K {p1, p2}" with the hidden-by
    // suffix and, for the debug keywords showInclLoc, showInstLoc and
    // showCallLoc, the context chains; "nofile.cc:0" without a location.
    std::string toString() const;

    // Diagnostics come from the diagnostics file's reader by the million;
    // see ReadArena.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    // (The flags sit beside the message number so that the object stays
    // small: a file brings a million diagnostics.)
    std::int32_t message;
    std::uint8_t hiddenByPragma;  // bit 0 of the file's flags word
    std::uint8_t hiddenByUser;    // bit 1 of the file's flags word
    std::uint8_t hidden;          // hidden for either reason (old format only)
    std::uint8_t fourthFlag;      // only carried
    U_LocationHandle location;  // empty: no location
    M_ParamList params;
};

// -1, 0 or 1: by location (compareLocations; no location first), message
// number (signed), parameter count, then the parameters' texts pairwise.
int compareDiagnostics(const U_RefPtr<M_Diagnostic>& a, const U_RefPtr<M_Diagnostic>& b);
// compareDiagnostics(a, b) is -1.
bool diagnosticLess(const U_RefPtr<M_Diagnostic>& a, const U_RefPtr<M_Diagnostic>& b);

using LocationHasQuery = bool (*)(const U_LocationHandle&);
using LocationGetQuery = U_LocationHandle (*)(const U_LocationHandle&);

// The text of one chain of context locations below `location`: for each
// link " label {" and "file:line:column: Msg=number #params=0", then one "}"
// per link. Empty when the location is empty or lacks the context.
std::string locationChainText(const U_LocationHandle& location, const std::string& label,
                              std::int32_t message, LocationHasQuery has, LocationGetQuery get);
