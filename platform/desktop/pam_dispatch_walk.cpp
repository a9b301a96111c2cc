#include "platform/desktop/pam_dispatch_walk.h"

#include <array>
#include <set>
#include <string>

namespace platform::pam {
namespace {
enum Impression : int { kUndecided = 0, kPositive = 1, kNegative = -1 };
// Only these statuses decide the outcome; every other code is "failed".
enum Status : int { kStatusSuccess = 0, kStatusNewAuthtok = 1, kStatusFailed = 2 };

Status StatusOf(int code) {
  return code == kSuccess ? kStatusSuccess : code == kNewAuthtokReqd ? kStatusNewAuthtok : kStatusFailed;
}

struct State {
  size_t at = 0;
  int impression = kUndecided;
  int status = kStatusFailed;  // libpam starts with PAM_PERM_DENIED
  int previousLevel = 0;
  // The impression and status on entering each substack level: what "reset" goes back to.
  std::array<std::pair<int, int>, 18> saved{};
  std::string Key(int deepest) const {
    std::string key = std::to_string(at) + ":" + std::to_string(impression) + ":" + std::to_string(status) + ":" +
                      std::to_string(previousLevel);
    for (int l = 0; l <= deepest; ++l) key += "," + std::to_string(saved[size_t(l)].first) + std::to_string(saved[size_t(l)].second);
    return key;
  }
};

class Walk {
 public:
  Walk(const std::vector<Handler>& stack, StackType type, const ModuleCodes& codes) : stack_(stack), type_(type), codes_(codes) {
    for (const Handler& h : stack_) deepest_ = std::max(deepest_, std::min(h.level, 16));
  }

  bool FromStart() {
    State s;
    s.saved[0] = {kUndecided, kStatusFailed};
    return stack_.empty() ? false : From(s);
  }

 private:
  bool Succeeded(const State& s) const {
    int status = s.status;
    if (status == kStatusSuccess && s.impression != kPositive) status = kStatusFailed;  // libpam's sanity check
    return status == kStatusSuccess || (type_ == StackType::Account && status == kStatusNewAuthtok);
  }

  // Where the walk goes on after a decision (done, die) at a handler: past the rest of its level.
  size_t PastLevel(size_t at) const {
    const int level = stack_[at].level;
    while (at + 1 < stack_.size() && stack_[at + 1].level >= level) ++at;
    return at + 1;
  }

  bool From(State s) {
    while (s.at < stack_.size()) {
      const Handler& h = stack_[s.at];
      const int level = std::min(h.level, 17);
      if (s.previousLevel < level) s.saved[size_t(level)] = {s.impression, s.status};
      if (h.kind == Handler::Kind::Substack) {
        s.previousLevel = level;
        ++s.at;
        continue;
      }
      if (!failing_.insert(s.Key(deepest_)).second) return false;  // this state was seen to fail
      const Codes codes = h.kind == Handler::Kind::MustFail ? OnlyCode(kPermDenied) : codes_(h);
      for (int code = 0; code <= kOutOfRange; ++code) {
        if (!codes.test(size_t(code)) || code == kIncomplete) continue;  // incomplete ends the call unfinished
        if (From(After(s, h, level, code))) return true;
      }
      return false;
    }
    return Succeeded(s);
  }

  // The state after the handler at s.at returned code.
  State After(State s, const Handler& h, int level, int code) const {
    int retval = code, action;
    if (code == kOutOfRange) {
      retval = kPermDenied;
      action = kBad;
    } else {
      action = h.actions[size_t(code)];
    }
    size_t next = s.at + 1;
    switch (action) {
      case kReset:
        s.impression = s.saved[size_t(level)].first;
        s.status = s.saved[size_t(level)].second;
        break;
      case kOk:
      case kDone:
        if (s.impression == kUndecided || (s.impression == kPositive && s.status == kStatusSuccess)) {
          s.impression = kPositive;
          s.status = StatusOf(retval);
        }
        if (s.impression == kPositive && action == kDone) next = PastLevel(s.at);
        break;
      case kBad:
      case kDie:
        if (s.impression != kNegative) {
          s.impression = kNegative;
          s.status = retval == kIgnoreCode ? kStatusFailed : StatusOf(retval);
        }
        if (action == kDie) next = PastLevel(s.at);
        break;
      case kIgnore:
        break;
      default: {
        // A jump skips that many lines of its own level, each with whatever is nested in it;
        // one past the end of the level is a fault that fails the call.
        long left = action > 0 ? action : 0;
        size_t at = s.at;
        while (at + 1 < stack_.size() && stack_[at + 1].level >= h.level && left > 0) {
          do ++at;
          while (at + 1 < stack_.size() && stack_[at + 1].level > h.level);
          --left;
        }
        if (left > 0 || action < 0) {
          s.impression = kNegative;
          s.status = kStatusFailed;
        }
        next = at + 1;
      }
    }
    s.at = next;
    s.previousLevel = level;
    return s;
  }

  const std::vector<Handler>& stack_;
  StackType type_;
  const ModuleCodes& codes_;
  int deepest_ = 0;
  std::set<std::string> failing_;
};
}  // namespace

bool CanSucceed(const std::vector<Handler>& stack, StackType type, const ModuleCodes& codes) {
  return Walk(stack, type, codes).FromStart();
}
}  // namespace platform::pam
