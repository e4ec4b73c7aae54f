#pragma once
// A source position (file, line, column) with any combination of five
// context properties, in this fixed order:
//   1. included-from location: the include through which the file was read;
//   2. macro history: the chain of macro expansions;
//   3. HL location: a second file and line that text forms show in place of
//      the location's own (with the location's own column);
//   4. instantiated-from location, with the display name of the instantiated
//      entity and the depth of the instantiation chain;
//   5. called-from location: the first link of the call chain.
// A location never changes: adding context builds a new location that shares
// the held objects of the old one. Locations are held through a location
// handle, U_RefPtr<U_LocationData>; an empty handle means "no location".
//
// One class stands for every combination of properties; an absent property
// holds nothing. variant() numbers the 32 combinations 1 + the sum of
// included-from 1, macro history 2, HL location 4, instantiated-from 8 and
// called-from 16. That is not the context byte of the diagnostics file, whose
// bits are included-from 1, instantiated-from 2, macro history 4, HL 8 and
// called-from 16.
//
// Unless said otherwise, the operations below need a set handle, and the
// content queries need a location that has the property (ask the matching
// has-query first). Memory shortage propagates as std::bad_alloc and leaves
// every argument as it was.

#include "config/files/U_Filename.h"
#include "core/U_Ref.h"
#include "diagnostics/U_EntityDisplayName.h"
#include "diagnostics/U_MacroHistory.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class U_LocationData;
using U_LocationHandle = U_RefPtr<U_LocationData>;

class U_LocationData final : public U_Ref {
public:
    // Lets go of the held parts. Long chains (call chains, include chains,
    // macro histories) are released link by link, without recursion.
    ~U_LocationData() override;

    U_LocationData(const U_LocationData&) = delete;
    U_LocationData& operator=(const U_LocationData&) = delete;

    const U_Filename& filename() const
    {
        return *reinterpret_cast<const U_Filename*>(m_fileBits & ~std::uintptr_t(1));
    }
    std::uint32_t line() const { return m_line; }
    // 0 means that the location has no column.
    std::uint32_t column() const { return m_column; }

    bool hasInclLoc() const { return contextPart() && contextPart()->inclLoc.isSet(); }
    bool hasMacroHist() const { return contextPart() && contextPart()->macroHist.isSet(); }
    bool hasHLLoc() const { return contextPart() && contextPart()->inst && contextPart()->inst->hasHL; }
    bool hasInstFromLoc() const
    {
        return contextPart() && contextPart()->inst && contextPart()->inst->instFrom.isSet();
    }
    bool hasCalledFromLoc() const { return contextPart() && contextPart()->calledFrom.isSet(); }

    // Which combination of properties the location has: 1 to 32 (see above).
    int variant() const;

    // A copy whose HL location is (file, line); an HL location of this one
    // is replaced in the copy.
    U_LocationHandle withHLLoc(const U_Filename& file, std::uint32_t line) const;
    // A copy whose instantiated-from property is (instFrom, name) with the
    // depth worked out from instFrom alone; instFrom must be set.
    U_LocationHandle withInstFromLoc(const U_LocationHandle& instFrom,
                                     U_RefPtr<U_EntityDisplayName> name) const;
    // A copy with calledFrom appended at the end of the call chain; every link
    // of the old chain is rebuilt once and the old chain stays as it was.
    // calledFrom must be set.
    U_LocationHandle withCalledFromLoc(const U_LocationHandle& calledFrom) const;

    // Depth of the instantiated-from property of the location.
    static std::uint32_t getInstFromDepth(const U_LocationHandle& location);
    // 1 without an instantiated-from property, else its depth + 1.
    static std::uint32_t instantiationDepth(const U_LocationHandle& location);

    // Locations come from the diagnostics file's reader by the million; see
    // ReadArena.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

private:
    // The rarest properties, in a block of their own made on first use: the
    // instantiated-from location (empty when the location has none), its
    // display name and depth, and the HL location when hasHL is set.
    struct InstPart {
        U_LocationHandle instFrom;
        U_RefPtr<U_EntityDisplayName> name;
        U_Filename hlFile;
        std::uint32_t depth = 0;
        std::uint32_t hlLine = 0;
        bool hasHL = false;

        static void* operator new(std::size_t size);
        static void operator delete(void* block) noexcept;
    };
    // The context properties. A location that has any keeps them right
    // after itself, in the same block; one without (most of them: a file
    // brings millions of locations) has no room for them at all.
    struct ContextPart {
        U_LocationHandle inclLoc;
        U_RefPtr<U_MacroHistory> macroHist;
        U_LocationHandle calledFrom;
        std::unique_ptr<InstPart> inst;

        InstPart& instPart();
    };
    // The context block, or null when the location has none.
    ContextPart* contextPart() const
    {
        if (!(m_fileBits & 1)) return nullptr;
        return reinterpret_cast<ContextPart*>(const_cast<U_LocationData*>(this) + 1);
    }

    U_LocationData(const U_Filename* sharedFile, std::uint32_t line, std::uint32_t column) noexcept;
    // A new location in one block, with an empty context block after it
    // when asked.
    static U_LocationData* make(const U_Filename& file, std::uint32_t line, std::uint32_t column,
                                bool withContext);
    // A copy with a context block that shares every held object of the source.
    static U_LocationHandle copyWithContext(const U_LocationData* source);

    friend class ChainRelease;
    friend U_LocationHandle createLocation(const U_Filename&, std::uint32_t, std::uint32_t);
    friend U_LocationHandle createLocationWithInclLocAndMacroHist(
        const U_LocationHandle&, const U_Filename&, std::uint32_t, std::uint32_t,
        const U_RefPtr<U_MacroHistory>&);
    friend U_LocationHandle locationInclLoc(const U_LocationHandle&);
    friend U_RefPtr<U_MacroHistory> locationMacroHist(const U_LocationHandle&);
    friend U_Filename locationHLFilename(const U_LocationHandle&);
    friend std::uint32_t locationHLLine(const U_LocationHandle&);
    friend U_LocationHandle locationInstFromLoc(const U_LocationHandle&);
    friend U_RefPtr<U_EntityDisplayName> locationInstFromName(const U_LocationHandle&);
    friend U_LocationHandle locationCalledFromLoc(const U_LocationHandle&);

    // The address of the file name's shared copy (one per distinct
    // file-name value, kept for the process); bit 0 set when a context block
    // follows the object.
    std::uintptr_t m_fileBits;
    std::uint32_t m_line;
    std::uint32_t m_column;
};

// ---- Creation: each returns a new location (count 1 in the handle). ----

// A location without context.
U_LocationHandle createLocation(const U_Filename& file, std::uint32_t line, std::uint32_t column);
// With the given included-from location; an empty one gives createLocation.
U_LocationHandle createLocationWithInclLoc(const U_LocationHandle& inclLoc, const U_Filename& file,
                                           std::uint32_t line, std::uint32_t column);
// With the given macro history; an empty one gives createLocation.
U_LocationHandle createLocationWithMacroHist(const U_Filename& file, std::uint32_t line,
                                             std::uint32_t column,
                                             const U_RefPtr<U_MacroHistory>& macroHist);
// With whichever of the two parts is set (both optional).
U_LocationHandle createLocationWithInclLocAndMacroHist(const U_LocationHandle& inclLoc,
                                                       const U_Filename& file, std::uint32_t line,
                                                       std::uint32_t column,
                                                       const U_RefPtr<U_MacroHistory>& macroHist);

// ---- Queries. ----

// The file, by reference: valid while the location lives.
const U_Filename& locationFilename(const U_LocationHandle& location);
std::uint32_t locationLine(const U_LocationHandle& location);
std::uint32_t locationColumn(const U_LocationHandle& location);

bool locationHasInclLoc(const U_LocationHandle& location);
bool locationHasMacroHist(const U_LocationHandle& location);
bool locationHasHLLoc(const U_LocationHandle& location);
bool locationHasInstFromLoc(const U_LocationHandle& location);
bool locationHasCalledFromLoc(const U_LocationHandle& location);

// The included-from location, or an empty handle when there is none.
U_LocationHandle locationInclLoc(const U_LocationHandle& location);
U_RefPtr<U_MacroHistory> locationMacroHist(const U_LocationHandle& location);
U_Filename locationHLFilename(const U_LocationHandle& location);
std::uint32_t locationHLLine(const U_LocationHandle& location);
U_LocationHandle locationInstFromLoc(const U_LocationHandle& location);
U_RefPtr<U_EntityDisplayName> locationInstFromName(const U_LocationHandle& location);
// The next link of the call chain.
U_LocationHandle locationCalledFromLoc(const U_LocationHandle& location);

// ---- Context operations: each returns a new location; the given one stays. ----

U_LocationHandle locationWithHLLoc(const U_LocationHandle& location, const U_Filename& file,
                                   std::uint32_t line);
U_LocationHandle locationWithInstFromLoc(const U_LocationHandle& location,
                                         const U_LocationHandle& instFrom,
                                         const U_RefPtr<U_EntityDisplayName>& name);
U_LocationHandle locationWithCalledFromLoc(const U_LocationHandle& location,
                                           const U_LocationHandle& calledFrom);
