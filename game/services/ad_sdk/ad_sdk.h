#pragma once
// Our own small advertising SDK, standing in for a network's: initialise with
// an application key, request an advert by zone (answered a moment later
// through outcome callbacks), show it with a reward listener, and request or
// hide a banner. What it shows is an in-game test advert: a full-screen panel
// marked "TEST ADVERT" with a countdown and a close button (AdScreen draws it).
//
// An advert that runs its countdown to the end is reported completed; one
// closed before that is reported skipped; one that cannot play is reported
// failed. What the network answers is settable (the command line, the
// driver's "ads" command, tests): whether requests find an advert (or fail
// with an error, no network or an expired advert) and how a shown advert ends
// when nobody presses anything.
//
// Everything runs on the main thread: answers and countdowns advance in the
// engine's frame (AdSdkSystem) in real time, so a paused game still shows adverts.
// The key is kept but never written anywhere.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game::adsdk {

// How a shown advert ended.
enum class Outcome { Completed, Skipped, Failed };
// What the network answers to a request.
enum class RequestAnswer { Available, NoAd, Error, NoNetwork, Expiring };

const char* outcomeName(Outcome o);
const char* requestAnswerName(RequestAnswer a);
// "completed" / "skipped" / "failed"; empty for anything else.
std::optional<Outcome> outcomeFromName(const std::string& name);
std::optional<RequestAnswer> requestAnswerFromName(const std::string& name);

struct Behaviour {
    RequestAnswer request = RequestAnswer::Available;
    // How a shown advert ends by itself: Completed after the countdown,
    // Skipped when the viewer closes it early, Failed when it cannot play.
    Outcome outcome = Outcome::Completed;
    bool ready() const { return request == RequestAnswer::Available; }
};

struct RequestCallbacks {
    std::function<void(const std::string& adId)> onAdAvailable;
    std::function<void()> onNoAdAvailable;
    std::function<void(const std::string& message)> onError;
    std::function<void()> onNoNetwork;
    std::function<void(const std::string& adId)> onExpiring;
};

enum class RotationMode { Unlocked, LockedPortrait, LockedLandscape };

struct ShowOptions {
    bool backDisabled = false;
    bool immersiveMode = false;
    RotationMode rotationMode = RotationMode::LockedLandscape;
    bool showDialog = false;  // ask before closing an advert early
};

// The report handed to the reward listener when a shown advert ends.
struct AdFinish {
    std::string zoneId;
    std::string adId;
    Outcome outcome = Outcome::Failed;
    bool completed() const { return outcome == Outcome::Completed; }
};

enum class BannerType { Banner320x50, Banner320x100, Banner250x250, Banner300x250 };
enum class Gravity { Top, Bottom, Left, Right, Center };

struct BannerCallbacks {
    std::function<void()> onRequestFilled;
    std::function<void()> onNoAdAvailable;
    std::function<void(const std::string& message)> onError;
    std::function<void()> onNoNetwork;
    std::function<void()> onHideBannerView;
};

// The advert on screen, for the advert panel and the driver.
struct ShowingAd {
    std::string zoneId;
    std::string adId;
    ShowOptions options;
    float duration = 0;  // countdown length, seconds
    float elapsed = 0;
    bool failing = false;  // the advert cannot play; the panel says so until it closes
    float remaining() const { return duration > elapsed ? duration - elapsed : 0.0f; }
};

struct BannerView {
    std::string zoneId;
    BannerType type = BannerType::Banner320x50;
    Gravity vertical = Gravity::Bottom;
    Gravity horizontal = Gravity::Center;
};

class AdSdk {
  public:
    static AdSdk& get();

    // Seconds an answer takes to arrive, a full advert's countdown, and the
    // moments the viewer closes it (skipped) or the player gives up (failed).
    static constexpr float kAnswerDelay = 0.25f;
    static constexpr float kAdvertSeconds = 5.0f;
    static constexpr float kSkipAfter = 1.0f;
    static constexpr float kFailAfter = 0.5f;

    void initialize(const std::string& appKey);
    bool initialized() const { return !appKey_.empty(); }

    // Asks for an advert of the zone; exactly one callback runs later.
    void requestAd(const std::string& zoneId, bool cached, RequestCallbacks callbacks);
    // Shows an advert an onAdAvailable named. An unknown or already used id is
    // reported to the reward listener as failed.
    void showAd(const std::string& zoneId, const std::string& adId, const ShowOptions& options);
    // One listener for the whole SDK, replaced by each call.
    void setRewardListener(std::function<void(const AdFinish&)> listener);

    void requestBannerAd(const std::string& zoneId, BannerType type, Gravity vertical, Gravity horizontal,
                         BannerCallbacks callbacks);
    void hideBannerView(const std::string& zoneId);

    // The close button of the advert panel: ends the advert now (completed
    // once its countdown ran out, skipped before that).
    void closeShowing();
    const std::optional<ShowingAd>& showing() const { return showing_; }
    const std::optional<BannerView>& banner() const { return banner_; }
    bool busy() const { return showing_.has_value() || !pending_.empty(); }

    // Called when the application comes back to the front.
    void setResumeListener(std::function<void()> listener) { resumeListener_ = std::move(listener); }
    void applicationResumed();

    Behaviour behaviour() const { return behaviour_; }
    void setBehaviour(const Behaviour& b) { behaviour_ = b; }

    // Answers due requests and runs the advert's countdown (real seconds).
    void update(float realDt);

    // Counters for tests and the driver.
    int requestCount() const { return requests_; }
    int shownCount() const { return shown_; }

    // Back to the start state (tests, a restart of the runner).
    void reset();

  private:
    AdSdk() = default;
    void finish(Outcome outcome);
    void ensurePumped();

    struct Pending {
        enum class Kind { Advert, Banner } kind = Kind::Advert;
        std::string zoneId;
        float due = 0;
        RequestAnswer answer = RequestAnswer::Available;
        RequestCallbacks advert;
        BannerCallbacks banner;
        BannerView bannerView;
    };
    std::string appKey_;
    Behaviour behaviour_;
    std::vector<Pending> pending_;
    std::vector<std::pair<std::string, std::string>> offered_;  // (zone, ad id) not shown yet
    std::optional<ShowingAd> showing_;
    std::optional<BannerView> banner_;
    std::function<void(const AdFinish&)> rewardListener_;
    std::function<void()> resumeListener_;
    std::function<void()> hiddenCallback_;  // the shown banner's "hidden" callback
    float clock_ = 0;
    int nextAdId_ = 1;
    int requests_ = 0;
    int shown_ = 0;
};

}  // namespace game::adsdk
