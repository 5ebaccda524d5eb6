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
// tag matches. Small slots keep a large directory's table in cache; a
// general table keeps the name in every slot (abseil's flat_hash_map took
// twice the memory at a million names and named a quarter to a half slower).
class GivenNames {
  public:
    GivenNames(const Entry* entries, std::size_t count)
        : slots_(table_size_for(count)), asked_this_round_(count), entries_(entries) {}

    static constexpr std::int64_t nobody = -1;

    // Asks for the name now in entry asker's DOS name on its behalf.
    // Returns the host name that lost: `asker`, a holder it displaced that
    // took the name in this round, or nobody.
    std::int64_t ask(std::uint32_t asker) {
        Slot& slot = find(key_of(entries_[asker].dos_name));
        asked_this_round_[asker] = true;
        if (slot.holder_plus_one == 0) {
            slot.holder_plus_one = asker + 1;
            return nobody;
        }
        std::uint32_t holder = slot.holder_plus_one - 1;
        if (!asked_this_round_[holder] || host_name_of(holder) <= host_name_of(asker)) return asker;
        slot.holder_plus_one = asker + 1;
        return holder;
    }

    // From now on the names given so far stay given.
    void end_round(const std::vector<std::uint32_t>& askers) {
        for (std::uint32_t asker : askers) asked_this_round_[asker] = false;
    }
    void end_round() { std::fill(asked_this_round_.begin(), asked_this_round_.end(), false); }

    // Starts loading the slot where entry asker's DOS name is looked
    // for, so that a later ask does not wait for memory.
    void prefetch(std::uint32_t asker) const {
        __builtin_prefetch(
            &slots_[hash_of(key_of(entries_[asker].dos_name)) & (slots_.size() - 1)]);
    }

  private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t holder_plus_one = 0; // 0: free
    };

    std::string_view host_name_of(std::uint32_t index) const { return entries_[index].host_name; }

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
    // One bit a host name: whether a name it took may still go to a smaller
    // host name asking for it in the same round.
    std::vector<bool> asked_this_round_;
    const Entry* entries_;
};

// What an alias is made of besides its hash. It is worked out again for
// each try rather than kept: a try after the first is rare, and a large
// directory would keep it for every host name.
struct AliasParts {
    char prefix[4] = {};
    char extension[3] = {};
    int prefix_length = 0, extension_length = 0;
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
    return parts;
}

// The hash of try n: FNV-1a of the host name with the decimal digits of n
// appended (none for the first try).
std::uint32_t alias_hash(std::string_view host_name, std::uint32_t n) {
    std::uint32_t hash = fnv::hash32(host_name);
    return n > 0 ? fnv::hash32(std::to_string(n), hash) : hash;
}

void write_alias(const AliasParts& parts, std::uint32_t hash, int digits, char* out) {
    std::uint64_t value = hash % power36[digits];
    int length = std::min(parts.prefix_length, 7 - digits);
    std::memcpy(out, parts.prefix, length);
    out[length++] = '~';
    // Last digit first: a division by a constant is cheap, by power36[d] not.
    for (int d = digits - 1; d >= 0; --d, value /= 36) {
        auto digit = static_cast<int>(value % 36);
        out[length + d] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
    }
    length += digits;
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

// A try count of a whole hash space means it is full: widen it. A host name
// still unnamed has asked once a round, so its tries are the round's number.
int digits_at(int digits, std::uint32_t round) {
    while (digits < 7 && round >= power36[digits]) ++digits;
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

// The hash digits each alias starts with: more in a crowded group (same
// prefix and extension), counted over all the host names that need one.
class StartDigits {
  public:
    StartDigits(const Entry* entries, const std::vector<std::uint32_t>& unnamed)
        : crowded_(unnamed.size() > crowded_group) {
        if (!crowded_) return;
        for (std::uint32_t index : unnamed)
            counts_.add(group_of(alias_parts(entries[index].host_name)));
    }

    int of(const AliasParts& parts) {
        return crowded_ ? digits_for_group(counts_.size_of(group_of(parts))) : 3;
    }

  private:
    bool crowded_;
    GroupCounts counts_;
};

void upper_copy(std::string_view name, char* out) {
    for (std::size_t i = 0; i < name.size(); ++i) out[i] = text::ascii_upper(name[i]);
    out[name.size()] = '\0';
}

// How many asks ahead a slot is fetched: enough to hide a cache miss.
constexpr std::size_t ask_ahead = 8;

// Which names win does not depend on the order of the askers, only who
// asks in which round. A loser's DOS name is cleared: it needs an alias.
void lose(Entry* entries, std::int64_t loser, std::vector<std::uint32_t>* losers) {
    if (loser == GivenNames::nobody) return;
    entries[loser].dos_name[0] = '\0';
    if (losers) losers->push_back(static_cast<std::uint32_t>(loser));
}

// Kept 8.3 names ask first, in a round of their own. A host name that
// needs an alias is left with an empty DOS name.
void give_kept_names(Entry* entries, std::size_t count, GivenNames& given) {
    for (std::size_t i = 0; i < count; ++i) {
        if (valid_83(entries[i].host_name))
            upper_copy(entries[i].host_name, entries[i].dos_name);
        else
            entries[i].dos_name[0] = '\0';
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i + ask_ahead < count && entries[i + ask_ahead].dos_name[0] != '\0')
            given.prefetch(i + ask_ahead);
        if (entries[i].dos_name[0] != '\0') lose(entries, given.ask(i), nullptr);
    }
    given.end_round();
}

std::vector<std::uint32_t> unnamed_entries(const Entry* entries, std::size_t count) {
    std::size_t unnamed_count = 0;
    for (std::size_t i = 0; i < count; ++i) unnamed_count += entries[i].dos_name[0] == '\0';
    std::vector<std::uint32_t> unnamed;
    unnamed.reserve(unnamed_count);
    for (std::uint32_t i = 0; i < count; ++i)
        if (entries[i].dos_name[0] == '\0') unnamed.push_back(i);
    return unnamed;
}

// In each round every unnamed host name asks for its next alias.
void give_aliases(Entry* entries, std::vector<std::uint32_t> unnamed, GivenNames& given) {
    StartDigits start_digits(entries, unnamed);
    for (std::uint32_t round = 0; !unnamed.empty(); ++round) {
        for (std::uint32_t index : unnamed) {
            std::string_view host_name = entries[index].host_name;
            AliasParts parts = alias_parts(host_name);
            write_alias(parts, alias_hash(host_name, round),
                        digits_at(start_digits.of(parts), round), entries[index].dos_name);
        }
        std::vector<std::uint32_t> losers;
        for (std::size_t i = 0; i < unnamed.size(); ++i) {
            if (i + ask_ahead < unnamed.size()) given.prefetch(unnamed[i + ask_ahead]);
            lose(entries, given.ask(unnamed[i]), &losers);
        }
        given.end_round(unnamed);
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
    give_kept_names(entries, count, given);
    give_aliases(entries, unnamed_entries(entries, count), given);
}

std::vector<std::string> assign(const std::vector<std::string>& host_names) {
    std::vector<Entry> entries(host_names.size());
    for (std::size_t i = 0; i < host_names.size(); ++i)
        entries[i].host_name = HostName(host_names[i].c_str());
    assign_into(entries.data(), entries.size());
    std::vector<std::string> result;
    result.reserve(entries.size());
    for (const Entry& entry : entries) result.emplace_back(entry.dos_name);
    return result;
}

} // namespace names
