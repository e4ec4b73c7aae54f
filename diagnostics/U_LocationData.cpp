#include "diagnostics/U_LocationData.h"

#include "diagnostics/ChainRelease.h"
#include "diagnostics/ReadArena.h"

#include "core/U_Hash.h"
#include "core/U_PlaceTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// The shared copies of file-name values: the same two interned texts give
// the same copy. A location keeps a pointer to it instead of a value of its
// own. A run holds one per reported file, and they live as long as the
// process, like the texts they refer to.
struct FileItself {
    const U_Filename& operator()(const U_Filename& file) const { return file; }
};
struct SameTexts {
    bool operator()(const U_Filename& a, const U_Filename& b) const
    {
        return a.fullPathString().entry() == b.fullPathString().entry() &&
               a.givenPathString().entry() == b.givenPathString().entry();
    }
};
// The two texts' entries' addresses, raw: the table mixes them.
struct TextsHash {
    std::uint64_t operator()(const U_Filename& file) const
    {
        return combineHashes(reinterpret_cast<std::uintptr_t>(file.fullPathString().entry()),
                             reinterpret_cast<std::uintptr_t>(file.givenPathString().entry()));
    }
};
using SharedFilenames = U_PlaceTable<U_Filename, FileItself, TextsHash, SameTexts>;

// The shared copy from the table, kept at hand in `slot` too. Out of line:
// the usual way through sharedFilename then sets up no frame for it.
[[gnu::noinline]] const U_Filename* sharedFilenameFromTable(const U_Filename& file, const U_Filename*& slot)
{
    static auto* copies = new SharedFilenames();
    slot = copies->findOrAdd(file, file).first;
    return slot;
}

const U_Filename* sharedFilename(const U_Filename& file)
{
    // A file brings many locations of few files: the copies found last are
    // kept at hand by their full path's text. With 1024 slots, a file of 600
    // names found another name in the slot for one location in five.
    constexpr unsigned recentBits = 13;
    static const U_Filename* recent[std::size_t(1) << recentBits] = {};
    const U_StoredString* fullPath = file.fullPathString().entry();
    // The entries lie a few dozen bytes apart in the store: mixed, so that
    // the files of a run spread over the slots instead of sharing a few.
    const std::uint64_t mixed = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(fullPath)) * goldenRatio64;
    const U_Filename*& slot = recent[mixed >> (64 - recentBits)];
    if (slot && SameTexts()(*slot, file))
        return slot;
    return sharedFilenameFromTable(file, slot);
}

} // namespace

U_LocationData::U_LocationData(const U_Filename* sharedFile, std::uint32_t line, std::uint32_t column) noexcept
    : m_fileBits(reinterpret_cast<std::uintptr_t>(sharedFile)), m_line(line), m_column(column)
{
}

U_LocationData* U_LocationData::make(const U_Filename& file, std::uint32_t line, std::uint32_t column,
                                     bool withContext)
{
    static_assert(sizeof(U_LocationData) % alignof(ContextPart) == 0, "the context block follows aligned");
    const U_Filename* shared = sharedFilename(file);
    void* block = operator new(sizeof(U_LocationData) + (withContext ? sizeof(ContextPart) : 0));
    U_LocationData* location = ::new (block) U_LocationData(shared, line, column);
    if (withContext) {
        ::new (static_cast<void*>(location + 1)) ContextPart();
        location->m_fileBits |= 1;
    }
    return location;
}

U_LocationHandle U_LocationData::copyWithContext(const U_LocationData* source)
{
    U_LocationHandle copy(make(source->filename(), source->m_line, source->m_column, true));
    if (const ContextPart* from = source->contextPart()) {
        ContextPart& to = *copy->contextPart();
        to.inclLoc = from->inclLoc;
        to.macroHist = from->macroHist;
        to.calledFrom = from->calledFrom;
        if (from->inst) to.inst.reset(new InstPart(*from->inst));
    }
    return copy;
}

U_LocationData::~U_LocationData()
{
    ContextPart* context = contextPart();
    if (!context) return;
    ChainRelease parts;
    parts.take(context->calledFrom);
    if (context->inst) parts.take(context->inst->instFrom);
    parts.take(context->macroHist);
    parts.take(context->inclLoc);
    parts.run();
    context->~ContextPart();
}

void* U_LocationData::operator new(std::size_t size)
{
    return ReadArena::allocate(size, ReadArena::laneLocations);
}

void U_LocationData::operator delete(void* block) noexcept
{
    ReadArena::release(block);
}

void* U_LocationData::InstPart::operator new(std::size_t size)
{
    return ReadArena::allocate(size, ReadArena::laneLocations);
}

void U_LocationData::InstPart::operator delete(void* block) noexcept
{
    ReadArena::release(block);
}

U_LocationData::InstPart& U_LocationData::ContextPart::instPart()
{
    if (!inst) inst.reset(new InstPart());
    return *inst;
}

int U_LocationData::variant() const
{
    return 1 + (hasInclLoc() ? 1 : 0) + (hasMacroHist() ? 2 : 0) + (hasHLLoc() ? 4 : 0)
           + (hasInstFromLoc() ? 8 : 0) + (hasCalledFromLoc() ? 16 : 0);
}

U_LocationHandle U_LocationData::withHLLoc(const U_Filename& file, std::uint32_t line) const
{
    U_LocationHandle copy = copyWithContext(this);
    InstPart& part = copy->contextPart()->instPart();
    part.hasHL = true;
    part.hlLine = line;
    part.hlFile = file;
    return copy;
}

U_LocationHandle U_LocationData::withInstFromLoc(const U_LocationHandle& instFrom,
                                                 U_RefPtr<U_EntityDisplayName> name) const
{
    const std::uint32_t depth = instantiationDepth(instFrom);
    U_LocationHandle copy = copyWithContext(this);
    InstPart& part = copy->contextPart()->instPart();
    part.instFrom = instFrom;
    part.name = std::move(name);
    part.depth = depth;
    return copy;
}

U_LocationHandle U_LocationData::withCalledFromLoc(const U_LocationHandle& calledFrom) const
{
    // The links of the current call chain, this location first. Walking it
    // in a loop (not by recursion) keeps the stack flat for any chain length.
    std::vector<const U_LocationData*> links;
    for (const U_LocationData* link = this; link;
         link = link->contextPart() ? link->contextPart()->calledFrom.get() : nullptr)
        links.push_back(link);

    // Rebuild the chain from its end: each copy's called-from location is the
    // copy of the next link, and the last copy's is the new location.
    U_LocationHandle next = calledFrom;
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        U_LocationHandle copy = copyWithContext(*link);
        copy->contextPart()->calledFrom = std::move(next);
        next = std::move(copy);
    }
    return next;
}

std::uint32_t U_LocationData::getInstFromDepth(const U_LocationHandle& location)
{
    return location->contextPart()->inst->depth;
}

std::uint32_t U_LocationData::instantiationDepth(const U_LocationHandle& location)
{
    return location->hasInstFromLoc() ? getInstFromDepth(location) + 1 : 1;
}

// ---- Creation ----

U_LocationHandle createLocation(const U_Filename& file, std::uint32_t line, std::uint32_t column)
{
    return U_LocationHandle(U_LocationData::make(file, line, column, false));
}

U_LocationHandle createLocationWithInclLoc(const U_LocationHandle& inclLoc, const U_Filename& file,
                                           std::uint32_t line, std::uint32_t column)
{
    return createLocationWithInclLocAndMacroHist(inclLoc, file, line, column,
                                                 U_RefPtr<U_MacroHistory>());
}

U_LocationHandle createLocationWithMacroHist(const U_Filename& file, std::uint32_t line,
                                             std::uint32_t column,
                                             const U_RefPtr<U_MacroHistory>& macroHist)
{
    return createLocationWithInclLocAndMacroHist(U_LocationHandle(), file, line, column, macroHist);
}

U_LocationHandle createLocationWithInclLocAndMacroHist(const U_LocationHandle& inclLoc,
                                                       const U_Filename& file, std::uint32_t line,
                                                       std::uint32_t column,
                                                       const U_RefPtr<U_MacroHistory>& macroHist)
{
    const bool withContext = inclLoc.isSet() || macroHist.isSet();
    U_LocationHandle location(U_LocationData::make(file, line, column, withContext));
    if (withContext) {
        auto* context = location->contextPart();
        context->inclLoc = inclLoc;
        context->macroHist = macroHist;
    }
    return location;
}

// ---- Queries ----

const U_Filename& locationFilename(const U_LocationHandle& location)
{
    return location->filename();
}

std::uint32_t locationLine(const U_LocationHandle& location)
{
    return location->line();
}

std::uint32_t locationColumn(const U_LocationHandle& location)
{
    return location->column();
}

bool locationHasInclLoc(const U_LocationHandle& location)
{
    return location->hasInclLoc();
}

bool locationHasMacroHist(const U_LocationHandle& location)
{
    return location->hasMacroHist();
}

bool locationHasHLLoc(const U_LocationHandle& location)
{
    return location->hasHLLoc();
}

bool locationHasInstFromLoc(const U_LocationHandle& location)
{
    return location->hasInstFromLoc();
}

bool locationHasCalledFromLoc(const U_LocationHandle& location)
{
    return location->hasCalledFromLoc();
}

U_LocationHandle locationInclLoc(const U_LocationHandle& location)
{
    return location->contextPart() ? location->contextPart()->inclLoc : U_LocationHandle();
}

U_RefPtr<U_MacroHistory> locationMacroHist(const U_LocationHandle& location)
{
    return location->contextPart() ? location->contextPart()->macroHist : U_RefPtr<U_MacroHistory>();
}

U_Filename locationHLFilename(const U_LocationHandle& location)
{
    return location->contextPart()->inst->hlFile;
}

std::uint32_t locationHLLine(const U_LocationHandle& location)
{
    return location->contextPart()->inst->hlLine;
}

U_LocationHandle locationInstFromLoc(const U_LocationHandle& location)
{
    return location->contextPart()->inst->instFrom;
}

U_RefPtr<U_EntityDisplayName> locationInstFromName(const U_LocationHandle& location)
{
    return location->contextPart()->inst->name;
}

U_LocationHandle locationCalledFromLoc(const U_LocationHandle& location)
{
    return location->contextPart() ? location->contextPart()->calledFrom : U_LocationHandle();
}

// ---- Context operations ----

U_LocationHandle locationWithHLLoc(const U_LocationHandle& location, const U_Filename& file,
                                   std::uint32_t line)
{
    return location->withHLLoc(file, line);
}

U_LocationHandle locationWithInstFromLoc(const U_LocationHandle& location,
                                         const U_LocationHandle& instFrom,
                                         const U_RefPtr<U_EntityDisplayName>& name)
{
    return location->withInstFromLoc(instFrom, name);
}

U_LocationHandle locationWithCalledFromLoc(const U_LocationHandle& location,
                                           const U_LocationHandle& calledFrom)
{
    return location->withCalledFromLoc(calledFrom);
}
