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
#include "platform/dos/names.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/base/fnv.h"
#include "platform/base/text_case.h"
#include "platform/dos/names_internal.h"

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

constexpr std::uint64_t power36[8] = {1,       36,       1296,       46656,
                                      1679616, 60466176, 2176782336, 78364164096};
constexpr int crowded_group = 1000;

// A DOS name packed for hashing: its 12 bytes, zero padded.
struct Key {
    std::uint64_t low = 0;
    std::uint32_t high = 0;
    bool operator==(const Key&) const = default;
};

static_assert(std::endian::native == std::endian::little, "first_zero_byte reads low bytes first");

// The index of value's first zero byte in memory order, or `bytes` if none.
// Borrows only mark bytes above the first zero, so the lowest mark is exact.
template <typename Word> int first_zero_byte(Word value) {
    constexpr Word ones = static_cast<Word>(0x0101010101010101ULL);
    constexpr Word highs = static_cast<Word>(0x8080808080808080ULL);
    Word marks = static_cast<Word>((value - ones) & ~value & highs);
    return marks == 0 ? int{sizeof(Word)} : std::countr_zero(marks) / 8;
}

template <typename Word> Word below_byte(Word value, int byte) {
    return byte >= int{sizeof(Word)} ? value : value & ((Word{1} << (8 * byte)) - 1);
}

// The name's bytes up to its NUL, read as two words rather than scanned;
// whatever an earlier, longer name left after the NUL is masked off.
Key key_of(const char (&name)[13]) {
    Key key;
    std::memcpy(&key.low, name, 8);
    std::memcpy(&key.high, name + 8, 4);
    int low_end = first_zero_byte(key.low);
    if (low_end < 8) return {below_byte(key.low, low_end), 0};
    key.high = below_byte(key.high, first_zero_byte(key.high));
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
// name's hash; the name itself is the holder's DOS name, read only when a
// tag matches. Small slots keep a large directory's table in cache.
class GivenNames {
  public:
    GivenNames(const Entry* entries, std::size_t count)
        : slots_(table_size_for(count)), round_of_(count), entries_(entries) {}

    static constexpr int nobody = -1;

    // Asks for the name now in entry asker's DOS name on its behalf.
    // Returns the host name that lost: `asker`, a same-round holder it
    // displaced, or nobody.
    int ask(int asker, int round) {
        Slot& slot = find(key_of(entries_[asker].dos_name));
        round_of_[asker] = round;
        if (slot.holder_plus_one == 0) {
            slot.holder_plus_one = static_cast<std::uint32_t>(asker) + 1;
            return nobody;
        }
        int holder = static_cast<int>(slot.holder_plus_one) - 1;
        if (round_of_[holder] != round || host_name_of(holder) <= host_name_of(asker)) return asker;
        slot.holder_plus_one = static_cast<std::uint32_t>(asker) + 1;
        return holder;
    }

    // Starts loading the slot where entry asker's DOS name is looked
    // for, so that a later ask does not wait for memory.
    void prefetch(int asker) const {
        __builtin_prefetch(
            &slots_[hash_of(key_of(entries_[asker].dos_name)) & (slots_.size() - 1)]);
    }

  private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t holder_plus_one = 0; // 0: free
    };

    std::string_view host_name_of(int index) const { return entries_[index].host_name; }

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
            if (slot.tag == tag && key_of(entries_[slot.holder_plus_one - 1].dos_name) == key)
                return slot;
        }
    }

    std::vector<Slot> slots_;
    std::vector<int> round_of_; // the round each host name last asked in
    const Entry* entries_;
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

int take_valid(std::string_view from, char* into, int most) {
    int taken = 0;
    for (std::size_t i = 0; i < from.size() && taken < most; ++i)
        if (valid_character(from[i])) into[taken++] = text::ascii_upper(from[i]);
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
    parts.hash = fnv::hash32(host_name);
    return parts;
}

// The alias asked for at try n: the host name hashed with the decimal
// digits of n appended (none for the first try).
void write_alias(const AliasParts& parts, std::uint32_t n, char* out) {
    std::uint32_t hash = parts.hash;
    if (n > 0) hash = fnv::hash32(std::to_string(n), hash);
    std::uint64_t value = hash % power36[parts.digits];
    int length = std::min(parts.prefix_length, 7 - parts.digits);
    std::memcpy(out, parts.prefix, length);
    out[length++] = '~';
    // Last digit first: a division by a constant is cheap, by power36[d] not.
    for (int d = parts.digits - 1; d >= 0; --d, value /= 36) {
        auto digit = static_cast<int>(value % 36);
        out[length + d] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
    }
    length += parts.digits;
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

// How many aliases share each prefix and extension. The table grows with
// the groups found, not with the names: a large directory has few groups.
class GroupCounts {
  public:
    void add(std::uint64_t group) {
        Count& count = slot(group);
        if (count.size++ != 0) return;
        count.group = group;
        if (++used_ * 2 > counts_.size()) grow();
    }

    std::size_t size_of(std::uint64_t group) { return slot(group).size; }

  private:
    struct Count {
        std::uint64_t group = 0;
        std::size_t size = 0; // 0: free
    };

    Count& slot(std::uint64_t group) {
        std::size_t mask = counts_.size() - 1;
        std::size_t at = mix(group) & mask;
        while (counts_[at].size != 0 && counts_[at].group != group) at = (at + 1) & mask;
        return counts_[at];
    }

    void grow() {
        std::vector<Count> old = std::exchange(counts_, std::vector<Count>(counts_.size() * 2));
        for (const Count& count : old)
            if (count.size != 0) slot(count.group) = count;
    }

    std::vector<Count> counts_ = std::vector<Count>(16);
    std::size_t used_ = 0;
};

// Crowded groups (same prefix and extension) get more hash digits.
void size_groups(std::vector<AliasParts>& parts) {
    if (parts.size() <= crowded_group) return;
    GroupCounts counts;
    for (const AliasParts& own : parts) counts.add(group_of(own));
    for (AliasParts& own : parts) own.digits = digits_for_group(counts.size_of(group_of(own)));
}

void upper_copy(std::string_view name, char* out) {
    for (std::size_t i = 0; i < name.size(); ++i) out[i] = text::ascii_upper(name[i]);
    out[name.size()] = '\0';
}

// How many asks ahead a slot is fetched: enough to hide a cache miss.
constexpr std::size_t ask_ahead = 8;

// Every asker asks in turn for the name now in its DOS name. Which names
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
std::vector<int> give_kept_names(Entry* entries, std::size_t count, GivenNames& given) {
    std::vector<int> kept, need_alias;
    for (std::size_t i = 0; i < count; ++i) {
        int index = static_cast<int>(i);
        if (!valid_83(entries[i].host_name)) {
            need_alias.push_back(index);
            continue;
        }
        upper_copy(entries[i].host_name, entries[i].dos_name);
        kept.push_back(index);
    }
    ask_all(given, kept, -1, need_alias);
    return need_alias;
}

void give_aliases(Entry* entries, std::size_t count, std::vector<int> unnamed, GivenNames& given) {
    std::vector<AliasParts> parts(unnamed.size());
    for (std::size_t i = 0; i < unnamed.size(); ++i)
        parts[i] = alias_parts(entries[unnamed[i]].host_name);
    size_groups(parts);
    std::vector<int> slot_of(count); // host index -> index into parts
    for (std::size_t i = 0; i < unnamed.size(); ++i) slot_of[unnamed[i]] = static_cast<int>(i);
    for (int round = 0; !unnamed.empty(); ++round) {
        for (int index : unnamed) {
            AliasParts& own = parts[slot_of[index]];
            // A try count of a whole hash space means it is full: widen it.
            if (own.tries >= power36[own.digits] && own.digits < 7) ++own.digits;
            write_alias(own, own.tries++, entries[index].dos_name);
        }
        std::vector<int> losers;
        ask_all(given, unnamed, round, losers);
        unnamed = std::move(losers);
    }
}

} // namespace

// One pass: every directory entry is asked this once per listing.
bool valid_83(std::string_view name) {
    std::size_t base = 0;
    for (; base < name.size() && name[base] != '.'; ++base)
        if (base == 8 || !valid_character(name[base])) return false;
    if (base == 0) return false;
    if (base == name.size()) return true;
    std::size_t extension = name.size() - base - 1;
    if (extension == 0 || extension > 3) return false;
    for (std::size_t at = base + 1; at < name.size(); ++at)
        if (!valid_character(name[at])) return false;
    return true;
}

void assign_into(Entry* entries, std::size_t count) {
    GivenNames given(entries, count);
    std::vector<int> need_alias = give_kept_names(entries, count, given);
    if (!need_alias.empty()) give_aliases(entries, count, std::move(need_alias), given);
}

std::vector<std::string> assign(const std::vector<std::string>& host_names) {
    std::vector<Entry> entries(host_names.size());
    for (std::size_t i = 0; i < host_names.size(); ++i)
        entries[i].host_name = {host_names[i].c_str(), host_names[i].size()};
    assign_into(entries.data(), entries.size());
    std::vector<std::string> result;
    result.reserve(entries.size());
    for (const Entry& entry : entries) result.emplace_back(entry.dos_name);
    return result;
}

} // namespace names
