/*
 * Matches a component's text against its parts by backtracking, trying the choices in the order of
 * the equivalent regular expression so that the groups get the same text. match_from() goes
 * through the parts from left to right, and each part receives the rest of the match as a
 * continuation, which succeeds only when the whole text is used up. Failures are remembered by
 * part and position, so no dead end is explored twice. Each call of match() or test() builds its
 * own Matching; test() passes no group list, so nothing is captured.
 */
#include "url/url_pattern_matcher.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "base/ascii.h"

namespace url::pattern {
namespace {

// A non-owning reference to a callable, so continuations cost no allocation.
class Continuation {
 public:
  // Only the address of the callable is kept, so it must outlive the calls; taking a non-const
  // reference keeps temporary lambdas out.
  template <typename F>
  Continuation(F& f)  // NOLINT: implicit by design
      : object_(&f), call_([](void* o, std::size_t p) { return (*static_cast<F*>(o))(p); }) {}
  bool operator()(std::size_t position) const { return call_(object_, position); }

 private:
  void* object_;
  bool (*call_)(void*, std::size_t);
};

// Reads the length from the first byte of a UTF-8 sequence: 0xC3 gives 2 and 0xE2 gives 3.
std::size_t code_point_length(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

class Matching {
 public:
  Matching(const std::vector<Part>& parts, std::string_view text, char delimiter,
           bool has_delimiter, bool ignore_case, std::vector<GroupMatch>* groups)
      : parts_(parts),
        text_(text),
        delimiter_(delimiter),
        has_delimiter_(has_delimiter),
        ignore_case_(ignore_case),
        groups_(groups),
        failed_(parts.size() * 2 * (text.size() + 1), false) {}

  bool run() { return match_from(0, 0); }

 private:
  // Positions just after `literal` when it matches at `position`, else npos.
  std::size_t literal(std::string_view value, std::size_t position) const {
    // Written as a subtraction, which needs position to be no larger than the text size; an empty
    // literal matches anywhere and returns position itself.
    if (value.size() > text_.size() - position) return std::string_view::npos;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const char a = text_[position + i], b = value[i];
      // Only ASCII letters are folded; other bytes must be equal even when case is ignored.
      if (a != b && !(ignore_case_ && base::to_ascii_lower(a) == base::to_ascii_lower(b)))
        return std::string_view::npos;
    }
    return position + value.size();
  }

  std::size_t next_code_point(std::size_t position) const {
    return position + code_point_length(static_cast<unsigned char>(text_[position]));
  }

  std::size_t previous_code_point(std::size_t position) const {
    // Steps back over UTF-8 continuation bytes to a first byte. Callers make sure that position is
    // above their start, so it cannot wrap below zero.
    do {
      --position;
    } while (position > 0 && (static_cast<unsigned char>(text_[position]) & 0xC0) == 0x80);
    return position;
  }

  bool is_line_terminator(std::size_t position) const {
    const char c = text_[position];
    if (c == '\n' || c == '\r') return true;
    // U+2028 and U+2029 ('.' in a regular expression stops at them too).
    return c == '\xE2' && position + 2 < text_.size() && text_[position + 1] == '\x80' &&
           (text_[position + 2] == '\xA8' || text_[position + 2] == '\xA9');
  }

  // One match of the wildcard of `part` from `position`, in regular-expression
  // order: a segment wildcard lazily (shortest first), a full one greedily.
  bool wildcard(const Part& part, std::size_t position, Continuation next) const {
    if (part.type == PartType::kSegmentWildcard) {
      // With the delimiter "/" and the text "ab/c", the ends tried from 0 are 1 and 2. The
      // wildcard never matches nothing, since the end moves before next is called.
      for (std::size_t end = position; end < text_.size();) {
        if (has_delimiter_ && text_[end] == delimiter_) break;
        end = next_code_point(end);
        if (next(end)) return true;
      }
      return false;
    }
    std::size_t end = position;
    while (end < text_.size() && !is_line_terminator(end)) end = next_code_point(end);
    // Goes back from the furthest end down to position itself, so this wildcard may match nothing.
    while (true) {
      if (next(end)) return true;
      if (end == position) return false;
      end = previous_code_point(end);
    }
  }

  // (?:wildcard)* and (?:wildcard)+ can end anywhere in the longest run the
  // wildcard could cover, and the regular expression tries the ends longest
  // first.
  bool repeated_wildcard(const Part& part, std::size_t position, bool at_least_one,
                         Continuation next) const {
    std::size_t end = position;
    while (end < text_.size()) {
      if (part.type == PartType::kSegmentWildcard ? has_delimiter_ && text_[end] == delimiter_
                                                  : is_line_terminator(end)) {
        break;
      }
      end = next_code_point(end);
    }
    while (true) {
      // A segment wildcard takes at least one character; a full one may
      // take none even in its one required round.
      if (end == position && at_least_one && part.type == PartType::kSegmentWildcard) return false;
      // Over "abc" a segment wildcard with "+" tries the ends 3, 2 and 1; with "*" it also tries
      // 0.
      if (next(end)) return true;
      if (end == position) return false;
      end = previous_code_point(end);
    }
  }

  void capture(std::size_t group, std::optional<std::string_view> value) {
    // Attempts that fail later may leave values behind, but the path that succeeds writes each of
    // its groups again before it goes on, so the final values are its own.
    if (groups_ != nullptr) (*groups_)[group].value = value;
  }

  bool match_from(std::size_t index, std::size_t position) {
    if (index == parts_.size()) return position == text_.size();
    // Each part has two rows of text size + 1 entries, as a position may lie at the very end: one
    // for the part itself, one for its repeat loop. For a text of 3 bytes, part 1 uses entries 8
    // to 11 and 12 to 15.
    const std::size_t memo = (index * 2) * (text_.size() + 1) + position;
    if (failed_[memo]) return false;
    const bool matched = match_part(index, position);
    // Whether the remaining parts fit depends only on index and position, not on how they were
    // reached, so a failure holds for every later path. A success needs no entry, because it ends
    // the search.
    if (!matched) failed_[memo] = true;
    return matched;
  }

  bool match_part(std::size_t index, std::size_t position) {
    const Part& part = parts_[index];
    auto rest = [&](std::size_t end) { return match_from(index + 1, end); };
    if (part.type == PartType::kFixedText) return fixed_text(part, position, rest);

    const std::size_t group = group_index(index);
    const bool repeated =
        part.modifier == Modifier::kZeroOrMore || part.modifier == Modifier::kOneOrMore;
    const bool optional =
        part.modifier == Modifier::kOptional || part.modifier == Modifier::kZeroOrMore;

    if (!repeated || (part.prefix.empty() && part.suffix.empty())) {
      // (?:prefix(wildcard)suffix) with "?", or a bare (wildcard) group whose
      // repetition is captured as one text.
      const std::size_t start = literal(part.prefix, position);
      if (start != std::string_view::npos) {
        auto after = [&](std::size_t end) {
          const std::size_t finish = literal(part.suffix, end);
          if (finish == std::string_view::npos) return false;
          // An optional round that consumes nothing is refused, as in a
          // regular expression; the group then takes no part.
          if (part.modifier == Modifier::kOptional && finish == position) return false;
          capture(group, text_.substr(start, end - start));
          return rest(finish);
        };
        const bool found =
            repeated ? repeated_wildcard(part, start, part.modifier == Modifier::kOneOrMore, after)
                     : wildcard(part, start, after);
        if (found) return true;
      }
      // A bare "*" repeat has already tried the empty end above, so only "?" still has the choice
      // of leaving the part out.
      if (part.modifier != Modifier::kOptional) return false;
      capture(group, std::nullopt);
      return rest(position);
    }

    // prefix((?:wildcard)(?:suffix prefix(?:wildcard))*)suffix, optional for "*".
    const std::size_t start = literal(part.prefix, position);
    if (start != std::string_view::npos) {
      const std::size_t loop_memo_base = (index * 2 + 1) * (text_.size() + 1);
      auto finish = [&](std::size_t end) {
        const std::size_t after_suffix = literal(part.suffix, end);
        if (after_suffix == std::string_view::npos) return false;
        // start is where the first round began, so the capture covers all rounds and the text
        // between them.
        capture(group, text_.substr(start, end - start));
        return rest(after_suffix);
      };
      // After each wildcard: another round (greedy) or the end of the group.
      struct Loop {
        // For "/:x+" on "/a/b" the first round ends at 2, the next "/" leads to 3 and the second
        // round ends at 4. No further prefix fits there, so finish captures "a/b" from 1 to 4 and
        // goes on with the next part.
        Matching& self;
        const Part& part;
        std::size_t memo_base;
        decltype(finish)& done;
        bool operator()(std::size_t end) {
          // Uses the part's second row, because being at this end inside the loop is a different
          // question from starting the part there.
          if (self.failed_[memo_base + end]) return false;
          const std::size_t after_suffix = self.literal(part.suffix, end);
          if (after_suffix != std::string_view::npos) {
            const std::size_t round = self.literal(part.prefix, after_suffix);
            // Suffix and prefix together must move forward, so that the recursion comes to an end.
            if (round != std::string_view::npos && round != end) {
              if (self.wildcard(part, round, *this)) return true;
            }
          }
          if (done(end)) return true;
          // Set only after both another round and the end of the group have failed from here.
          self.failed_[memo_base + end] = true;
          return false;
        }
      };
      Loop loop{*this, part, loop_memo_base, finish};
      if (wildcard(part, start, loop)) return true;
    }
    // "+" needs at least one round, while "*" may still skip the part and leave its group without
    // a value.
    if (!optional) return false;
    capture(group, std::nullopt);
    return rest(position);
  }

  bool fixed_text(const Part& part, std::size_t position, Continuation rest) const {
    switch (part.modifier) {
      case Modifier::kNone: {
        const std::size_t end = literal(part.value, position);
        return end != std::string_view::npos && rest(end);
      }
      case Modifier::kOptional: {
        const std::size_t end = literal(part.value, position);
        // Taking the text is tried first, as a greedy "?" does; the part is left out only if the
        // rest then fails.
        if (end != std::string_view::npos && rest(end)) return true;
        return rest(position);
      }
      case Modifier::kZeroOrMore:
      case Modifier::kOneOrMore: {
        std::size_t count = 0;
        // Counts the copies in a row; an empty value would never move forward, so it does not
        // enter the loop.
        for (std::size_t end = position; !part.value.empty(); ++count) {
          end = literal(part.value, end);
          if (end == std::string_view::npos) break;
        }
        const std::size_t minimum = part.modifier == Modifier::kOneOrMore ? 1 : 0;
        // Most copies first: "a" on "aaa" tries 3, 2 and 1, and for "*" also 0. The test comes
        // before the decrement, so the unsigned counter does not wrap inside the loop.
        for (std::size_t taken = count + 1; taken-- > minimum;) {
          if (rest(position + taken * part.value.size())) return true;
        }
        return false;
      }
    }
    return false;
  }

  std::size_t group_index(std::size_t part_index) const {
    std::size_t group = 0;
    // Groups are numbered by counting the parts that are not fixed text, in the order in which
    // ComponentMatcher::match() fills its list; the two must stay in step.
    for (std::size_t i = 0; i < part_index; ++i) {
      if (parts_[i].type != PartType::kFixedText) ++group;
    }
    return group;
  }

  const std::vector<Part>& parts_;
  std::string_view text_;
  char delimiter_;
  bool has_delimiter_;
  bool ignore_case_;
  std::vector<GroupMatch>* groups_;
  std::vector<bool> failed_;
};

}  // namespace

// Only the first character of the delimiter is used. has_delimiter_ tells an absent one from a
// real '\0', so a null character in the text does not end a segment by mistake.
ComponentMatcher::ComponentMatcher(std::vector<Part> parts, const Options& options)
    : parts_(std::move(parts)),
      delimiter_(options.delimiter.empty() ? '\0' : options.delimiter[0]),
      has_delimiter_(!options.delimiter.empty()),
      ignore_case_(options.ignore_case) {}

std::optional<std::vector<GroupMatch>> ComponentMatcher::match(std::string_view text) const {
  std::vector<GroupMatch> groups;
  // The list must be complete before matching starts, since capture() writes into it by index; a
  // group that takes no part keeps nullopt.
  for (const Part& part : parts_) {
    if (part.type != PartType::kFixedText) groups.push_back(GroupMatch{part.name, std::nullopt});
  }
  Matching matching(parts_, text, delimiter_, has_delimiter_, ignore_case_, &groups);
  if (!matching.run()) return std::nullopt;
  return groups;
}

bool ComponentMatcher::test(std::string_view text) const {
  Matching matching(parts_, text, delimiter_, has_delimiter_, ignore_case_, nullptr);
  return matching.run();
}

}  // namespace url::pattern
