#pragma once
/// A set of named bits: collision categories and masks are written by name
/// ("shipPhysical", "groundPhysical") in templates and code, never by number.
///
/// A process-wide registry per tag type gives every new name the next index,
/// in the order names are first met; a name's bit is 1 << (index mod word bits).
/// The collision registry starts with the six names the game's masks need, so
/// their bits are the same in every run. Main thread only.
///
/// The XML form of a property (element name = property name) lists "entry" and
/// "remove" children; with merge="true" it changes what a parent template gave,
/// otherwise it replaces it. "*" stands for every bit.

#include "core/EngError.h"
#include "core/Strings.h"
#include "object/PropertyCodec.h"

#include <tinyxml.h>

#include <strings.h>
#include <map>
#include <string>
#include <vector>

struct CollectionBitsTag;

/// Names a tag's registry starts with; none unless specialised.
template <class Tag>
struct BitCollectionSeed {
    static std::vector<std::string> names() { return {}; }
};

/// "bulletPhysical", "groundPhysical", "crewLogical", "shipPhysical",
/// "rootPhysical", "shipChainedPhysical": indices 0 to 5.
template <>
struct BitCollectionSeed<CollectionBitsTag> {
    static std::vector<std::string> names();
};

template <class Tag, class Word>
class BitCollection {
public:
    static const int kWordBits = int(sizeof(Word) * 8);

    /// What a component template holds for a bit-collection property.
    struct TemplValue {
        bool merge = false;  ///< apply onto the current value instead of replacing it
        Word setBits = 0;    ///< bits of the "entry" children
        Word clearBits = 0;  ///< bits of the "remove" children, taken off last

        /// The property's value after this template is applied to `current`.
        Word apply(Word current) const { return ((merge ? current : Word(0)) | setBits) & ~clearBits; }
    };

    BitCollection() = default;
    explicit BitCollection(Word bits) : m_bits(bits) {}

    Word bits() const { return m_bits; }
    bool operator==(const BitCollection& o) const { return m_bits == o.m_bits; }
    bool operator!=(const BitCollection& o) const { return m_bits != o.m_bits; }

    /// Sets or clears the bit of `name`; "*" means every bit.
    void set(const std::string& name, bool on) {
        Word bit = bitOf(name);
        m_bits = on ? Word(m_bits | bit) : Word(m_bits & ~bit);
    }

    /// The index of `name`, registering it first when it is new. An index past
    /// the word's width shares a bit with an earlier name; that is reported once.
    static int bitIndex(const std::string& name) {
        Registry& r = registry();
        auto it = r.indices.find(name);
        if (it != r.indices.end()) return it->second;
        return add(r, name);
    }

    /// Every bit for a name starting with '*', else the name's bit.
    static Word bitOf(const std::string& name) {
        if (!name.empty() && name[0] == '*') return Word(~Word(0));
        return Word(Word(1) << (bitIndex(name) & (kWordBits - 1)));
    }

    /// The name registered with `index`; 0 <= index < number of names.
    static const std::string& bitName(int index) {
        const std::vector<std::string>& names = bitStringMap();
        return names.at(size_t(index));
    }

    /// All registered names, by index.
    static const std::vector<std::string>& bitStringMap() { return registry().names; }

    /// Reads a property element: its "merge" attribute and "entry"/"remove" children.
    static TemplValue readXml(const TiXmlElement& element) {
        TemplValue v;
        const char* merge = element.Attribute("merge");
        v.merge = merge && strcasecmp(merge, "true") == 0;
        for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
            bool entry = child->ValueStr() == "entry";
            if (!entry && child->ValueStr() != "remove") continue;
            const char* text = child->GetText();
            if (!text || !*text) {
                // An empty name would become a category of its own.
                engError(formatMessage("<%s> in <%s> has no bit name; ignored", child->Value(), element.Value()));
                continue;
            }
            (entry ? v.setBits : v.clearBits) |= bitOf(text);
        }
        return v;
    }

    /// Appends "entry" and "remove" children for `v` to `element` (whose old
    /// children the caller removed). A full word is written as "*"; a bit no
    /// name was registered for cannot be written and is reported.
    static void writeXml(const TemplValue& v, TiXmlElement& element) {
        writeBits(v.setBits, "entry", element);
        writeBits(v.clearBits, "remove", element);
    }

private:
    struct Registry {
        std::map<std::string, int> indices;
        std::vector<std::string> names;
    };

    static Registry& registry() {
        static Registry* r = [] {
            auto* fresh = new Registry;  // lives until the process ends
            for (const std::string& name : BitCollectionSeed<Tag>::names()) add(*fresh, name);
            return fresh;
        }();
        return *r;
    }

    static int add(Registry& r, const std::string& name) {
        int index = int(r.names.size());
        r.names.push_back(name);
        r.indices[name] = index;
        if (index >= kWordBits) {
            const std::string& shared = r.names[size_t(index & (kWordBits - 1))];
            engError(formatMessage("Too many bit names: \"%s\" is name %d of at most %d and shares its bit with \"%s\"",
                                   name.c_str(), index + 1, kWordBits, shared.c_str()));
        }
        return index;
    }

    static void writeBits(Word bits, const char* tag, TiXmlElement& element) {
        if (bits == Word(~Word(0))) {
            appendChild(element, tag, "*");
            return;
        }
        const std::vector<std::string>& names = bitStringMap();
        for (int i = 0; i < kWordBits; ++i) {
            if (!(bits & (Word(1) << i))) continue;
            if (size_t(i) < names.size()) {
                appendChild(element, tag, names[size_t(i)]);
            } else {
                engError(formatMessage("Bit %d of <%s> has no name and is not written", i, element.Value()));
            }
        }
    }

    static void appendChild(TiXmlElement& element, const char* tag, const std::string& text) {
        TiXmlElement child(tag);
        child.InsertEndChild(TiXmlText(text));
        element.InsertEndChild(child);
    }

    Word m_bits = 0;
};

/// The collision categories and masks of bodies and of the world's settings.
typedef BitCollection<CollectionBitsTag, unsigned int> CollisionBits;

/// Bits of "bulletPhysical", which the weapons' shot scoring uses.
extern const unsigned int g_bulletMask;
/// Bits of the ship categories: "groundPhysical", "crewLogical", "shipPhysical",
/// "rootPhysical", "shipChainedPhysical".
extern const unsigned int g_shipMask;

/// The XML form of a bit-collection property in a component template. The
/// component's setter takes the template value and applies it to its current
/// bits (`TemplValue::apply`), so a derived template can merge onto its parent's.
template <>
struct PropertyCodec<CollisionBits::TemplValue> {
    static const char* kind() { return "\"entry\" and \"remove\" elements"; }
    static bool read(const TiXmlElement& e, CollisionBits::TemplValue& out) {
        out = CollisionBits::readXml(e);
        return true;
    }
    static void write(TiXmlElement& e, const CollisionBits::TemplValue& v) { CollisionBits::writeXml(v, e); }
    static std::unique_ptr<TiXmlElement> schema() { return scalarSchema(); }
};
