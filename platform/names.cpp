// DOS names for a whole directory of host names. A valid 8.3 host name keeps
// its name; every other one gets an alias "PREF~XYZ.EXT" from a hash of the
// host name, so the same directory always gets the same names.
//
// Who gets a contested name is decided without regard to the order the host
// lists the directory in: kept 8.3 names first (of case twins the smallest
// host name in byte order), then aliases in rounds. In each round every
// still unnamed host name asks for its next alias; a name given in an
// earlier round stays given, and of those asking for the same name in one
// round the smallest host name gets it. A base without any valid character
// has an empty prefix: "..." becomes "~" and three hash digits.
#include "platform/names.h"

#include <algorithm>
#include <cstring>

#include "platform/name_alias.h"

namespace names {
namespace {

constexpr std::string_view special_characters = "!#$%&'()-@^_{}~`";

struct CharacterTable {
    bool valid[256] = {};
    constexpr CharacterTable() {
        for (int c = '0'; c <= '9'; ++c) valid[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c) valid[c] = valid[c + 'a' - 'A'] = true;
        for (char c : special_characters) valid[static_cast<unsigned char>(c)] = true;
    }
};
constexpr CharacterTable characters;

bool valid_character(char c) {
    return characters.valid[static_cast<unsigned char>(c)];
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr std::uint64_t power36[8] = {1,       36,       1296,       46656,
                                      1679616, 60466176, 2176782336, 78364164096};
constexpr int crowded_group = 1000;

// A DOS name packed for hashing: its 12 bytes, zero padded.
struct Key {
    std::uint64_t low = 0;
    std::uint32_t high = 0;
    bool operator==(const Key&) const = default;
};

Key key_of(const char* name) {
    char bytes[12] = {};
    std::memcpy(bytes, name, std::strlen(name));
    Key key;
    std::memcpy(&key.low, bytes, 8);
    std::memcpy(&key.high, bytes + 8, 4);
    return key;
}

std::uint64_t mix(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    return value;
}

std::size_t table_size_for(std::size_t count) {
    std::size_t size = 16;
    while (size < count * 2) size *= 2;
    return size;
}

// The names given so far. A slot is eight bytes, the holder and a tag of the
// name's hash; the name itself is the holder's text in out, read only when
// a tag matches. Small slots keep a large directory's table in cache.
class GivenNames {
  public:
    GivenNames(const std::vector<std::string_view>& host_names, const DosName* out)
        : slots_(table_size_for(host_names.size())), round_of_(host_names.size()),
          host_names_(host_names), out_(out) {}

    static constexpr int nobody = -1;

    // Asks for the name now in out[asker] on behalf of host name `asker`.
    // Returns the host name that lost: `asker`, a same-round holder it
    // displaced, or nobody.
    int ask(int asker, int round) {
        Slot& slot = find(key_of(out_[asker].text));
        round_of_[asker] = round;
        if (slot.holder_plus_one == 0) {
            slot.holder_plus_one = static_cast<std::uint32_t>(asker) + 1;
            return nobody;
        }
        int holder = static_cast<int>(slot.holder_plus_one) - 1;
        if (round_of_[holder] != round || host_names_[holder] <= host_names_[asker]) return asker;
        slot.holder_plus_one = static_cast<std::uint32_t>(asker) + 1;
        return holder;
    }

    // Starts loading the slot where the name now in out[asker] is looked
    // for, so that a later ask does not wait for memory.
    void prefetch(int asker) const {
        __builtin_prefetch(&slots_[hash_of(key_of(out_[asker].text)) & (slots_.size() - 1)]);
    }

  private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t holder_plus_one = 0; // 0: free
    };

    static std::uint64_t hash_of(const Key& key) {
        return mix(key.low ^ (std::uint64_t{key.high} << 29));
    }

    Slot& find(const Key& key) {
        std::size_t mask = slots_.size() - 1;
        std::uint64_t hash = hash_of(key);
        auto tag = static_cast<std::uint32_t>(hash >> 32);
        std::size_t at = hash & mask;
        for (;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.holder_plus_one == 0) {
                slot.tag = tag;
                return slot;
            }
            if (slot.tag == tag && key_of(out_[slot.holder_plus_one - 1].text) == key) return slot;
        }
    }

    std::vector<Slot> slots_;
    std::vector<int> round_of_; // the round each host name last asked in
    const std::vector<std::string_view>& host_names_;
    const DosName* out_;
};

// What an alias is made of, worked out once per host name.
struct AliasParts {
    char prefix[4] = {};
    char extension[3] = {};
    int prefix_length = 0, extension_length = 0;
    std::uint32_t hash = 0;  // FNV-1a of the whole host name
    int digits = 3;          // hash digits: more in a crowded group
    std::uint32_t tries = 0; // aliases asked for so far
};

std::uint32_t fnv1a(std::uint32_t hash, std::string_view bytes) {
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

int take_valid(std::string_view from, char* into, int most) {
    int taken = 0;
    for (std::size_t i = 0; i < from.size() && taken < most; ++i)
        if (valid_character(from[i])) into[taken++] = upper(from[i]);
    return taken;
}

AliasParts alias_parts(std::string_view host_name) {
    AliasParts parts;
    std::size_t dot = host_name.rfind('.');
    bool has_extension = dot != std::string_view::npos && dot != 0;
    std::string_view base = has_extension ? host_name.substr(0, dot) : host_name;
    parts.prefix_length = take_valid(base, parts.prefix, 4);
    if (has_extension)
        parts.extension_length = take_valid(host_name.substr(dot + 1), parts.extension, 3);
    parts.hash = fnv1a(2166136261u, host_name);
    return parts;
}

// The alias asked for at try n: the host name hashed with the decimal
// digits of n appended (none for the first try).
void write_alias(const AliasParts& parts, std::uint32_t n, char* out) {
    std::uint32_t hash = parts.hash;
    if (n > 0) hash = fnv1a(hash, std::to_string(n));
    std::uint64_t value = hash % power36[parts.digits];
    int length = std::min(parts.prefix_length, 7 - parts.digits);
    std::memcpy(out, parts.prefix, length);
    out[length++] = '~';
    for (int d = parts.digits - 1; d >= 0; --d) {
        auto digit = static_cast<int>(value / power36[d] % 36);
        out[length++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
    }
    if (parts.extension_length > 0) {
        out[length++] = '.';
        std::memcpy(out + length, parts.extension, parts.extension_length);
        length += parts.extension_length;
    }
    out[length] = '\0';
}

int digits_for_group(std::size_t size) {
    if (size <= crowded_group) return 3;
    int digits = 3;
    while (digits < 7 && power36[digits] < 8 * size) ++digits;
    return digits;
}

std::uint64_t group_of(const AliasParts& parts) {
    std::uint64_t group = 0;
    std::memcpy(&group, parts.prefix, 4);
    std::memcpy(reinterpret_cast<char*>(&group) + 4, parts.extension, 3);
    return group;
}

// Crowded groups (same prefix and extension) get more hash digits.
void size_groups(std::vector<AliasParts>& parts) {
    if (parts.size() <= crowded_group) return;
    struct Count {
        std::uint64_t group = 0;
        std::size_t size = 0;
    };
    std::vector<Count> counts(table_size_for(parts.size()));
    std::size_t mask = counts.size() - 1;
    auto count_of = [&](std::uint64_t group) -> Count& {
        std::size_t at = mix(group) & mask;
        while (counts[at].size != 0 && counts[at].group != group) at = (at + 1) & mask;
        counts[at].group = group;
        return counts[at];
    };
    for (const AliasParts& own : parts) ++count_of(group_of(own)).size;
    for (AliasParts& own : parts) own.digits = digits_for_group(count_of(group_of(own)).size);
}

void upper_copy(std::string_view name, char* out) {
    for (std::size_t i = 0; i < name.size(); ++i) out[i] = upper(name[i]);
    out[name.size()] = '\0';
}

// How many asks ahead a slot is fetched: enough to hide a cache miss.
constexpr std::size_t ask_ahead = 8;

// Every asker asks in turn for the name now in its out text. Which names
// win does not depend on the order of the askers, only who asks when.
void ask_all(GivenNames& given, const std::vector<int>& askers, int round,
             std::vector<int>& losers) {
    for (std::size_t i = 0; i < askers.size(); ++i) {
        if (i + ask_ahead < askers.size()) given.prefetch(askers[i + ask_ahead]);
        int loser = given.ask(askers[i], round);
        if (loser != GivenNames::nobody) losers.push_back(loser);
    }
}

// Gives the kept 8.3 names; returns the host names that need an alias.
std::vector<int> give_kept_names(const std::vector<std::string_view>& host_names, GivenNames& given,
                                 DosName* out) {
    std::vector<int> kept, need_alias;
    for (std::size_t i = 0; i < host_names.size(); ++i) {
        int index = static_cast<int>(i);
        if (!valid_83(host_names[i])) {
            need_alias.push_back(index);
            continue;
        }
        upper_copy(host_names[i], out[i].text);
        kept.push_back(index);
    }
    ask_all(given, kept, -1, need_alias);
    return need_alias;
}

void give_aliases(const std::vector<std::string_view>& host_names, std::vector<int> unnamed,
                  GivenNames& given, DosName* out) {
    std::vector<AliasParts> parts(unnamed.size());
    for (std::size_t i = 0; i < unnamed.size(); ++i) parts[i] = alias_parts(host_names[unnamed[i]]);
    size_groups(parts);
    std::vector<int> slot_of(host_names.size()); // host index -> index into parts
    for (std::size_t i = 0; i < unnamed.size(); ++i) slot_of[unnamed[i]] = static_cast<int>(i);
    for (int round = 0; !unnamed.empty(); ++round) {
        for (int index : unnamed) {
            AliasParts& own = parts[slot_of[index]];
            // A try count of a whole hash space means it is full: widen it.
            if (own.tries >= power36[own.digits] && own.digits < 7) ++own.digits;
            write_alias(own, own.tries++, out[index].text);
        }
        std::vector<int> losers;
        ask_all(given, unnamed, round, losers);
        unnamed = std::move(losers);
    }
}

} // namespace

bool valid_83(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    if (base.empty() || base.size() > 8) return false;
    if (!std::all_of(base.begin(), base.end(), valid_character)) return false;
    if (dot == std::string_view::npos) return true;
    std::string_view extension = name.substr(dot + 1);
    return !extension.empty() && extension.size() <= 3 &&
           std::all_of(extension.begin(), extension.end(), valid_character);
}

void assign_into(const std::vector<std::string_view>& host_names, DosName* out) {
    GivenNames given(host_names, out);
    std::vector<int> need_alias = give_kept_names(host_names, given, out);
    if (!need_alias.empty()) give_aliases(host_names, std::move(need_alias), given, out);
}

std::vector<std::string> assign(const std::vector<std::string>& host_names) {
    std::vector<std::string_view> views(host_names.begin(), host_names.end());
    std::vector<DosName> out(host_names.size());
    assign_into(views, out.data());
    std::vector<std::string> result;
    result.reserve(out.size());
    for (const DosName& name : out) result.emplace_back(name.text);
    return result;
}

} // namespace names
