// The script functions that reach the platform, the news view and video
// observers, and the start-up assets.
#include "GameLua.h"

#include <audio/AudioOutput.h>
#include <framework/App.h>
#include <framework/OSInterface.h>
#include <game/Resources.h>
#include <lang/Debug.h>
#include <lang/Float.h>

const char GameLua::NEWS_TITLE[] = "Zarmo News Updates";
// onUrlLoadCompleted matches page titles against this text, so changing it also changes which
// pages count as loaded news.
static_assert(sizeof(GameLua::NEWS_TITLE) == 18 + 1, "the news page title has 18 characters");

void GameLua::requestExit() {
    // Asks the app to quit with exit code 0.
    m_app->quit(0);
}

void GameLua::print(const lang::String& text) {
    lang::Debug::printf("%s", text.c_str());
}

void GameLua::captureMouse(bool capture) {
    m_app->os()->captureMouse(capture);
}

bool GameLua::isMouseCaptured() {
    return m_app->os()->isMouseCaptured();
}

void GameLua::setFullScreenMode(bool fullscreen) {
    m_app->os()->setFullscreen(fullscreen);
}

void GameLua::setResolution(float width, float height) {
    // Width and height go through a saturating conversion, so values outside the int range clamp
    // instead of overflowing.
    m_app->os()->setResolution(lang::Float::toIntSaturated(width), lang::Float::toIntSaturated(height));
}

bool GameLua::isInFullScreenMode() {
    return m_app->os()->isFullscreen();
}

void GameLua::setGameOn(bool on) {
    // The system may sleep only while the game is not on. Scripts must call this with false again
    // to allow sleep.
    m_app->os()->allowSleep(!on);
}

int GameLua::setGameParameters(lua::LuaState* lua) {
    // Only the topmost stack value is read. Other arguments, other keys and a non-boolean
    // deterministicPhysics are ignored, and the function returns zero results to Lua.
    const int last = lua->top();
    if (last >= 1 && lua->isTable(last)) {
        const lua::LuaTable parameters = lua->toTable(last);
        if (parameters.isBoolean("deterministicPhysics"))
            m_deterministicPhysics = parameters.getBoolean("deterministicPhysics");
    }
    return 0;
}

void GameLua::playVideo(const lang::String& name) {
    // Updates stop only when fullscreen playback has started. The player reports back through this
    // object, and videoPlayEnded restarts updates.
    if (m_videoPlayer->playFullscreen(m_app->path(name), this))
        m_app->os()->stopUpdate();
}

void GameLua::videoPlayEnded() {
    m_app->os()->startUpdate();
}

// The news view.

void GameLua::createZarmoNews(float x, float y, float width, float height) {
    // At most one view exists at a time. A second create is ignored until destroyZarmoNews clears
    // the pointer.
    if (m_newsView)
        return;
    m_newsView = new pf::WebView(lang::Float::toIntSaturated(x), lang::Float::toIntSaturated(y),
                                 lang::Float::toIntSaturated(width), lang::Float::toIntSaturated(height));
    m_newsView->setObserver(this);
}

void GameLua::destroyZarmoNews() {
    // After this, the load, reload, show and hide calls do nothing until createZarmoNews makes a
    // new view.
    m_newsView = nullptr;
}

void GameLua::loadZarmoNewsContent(const lang::String& url) {
    if (!m_newsView)
        return;
    // The flag is reset before the load starts, so scripts see false until onUrlLoadCompleted
    // reports the result.
    setBoolean("zarmoNewsURLIsLoaded", false);
    m_newsView->loadUrl(url);
}

void GameLua::reloadZarmoNewsContent() {
    if (!m_newsView)
        return;
    setBoolean("zarmoNewsURLIsLoaded", false);
    m_newsView->reload();
}

void GameLua::showZarmoNews() {
    if (!m_newsView)
        return;
    m_newsView->show();
    // The flag is set only after the view is asked to show, and it is never set when there is no
    // view.
    setBoolean("zarmoNewsIsShown", true);
}

void GameLua::hideZarmoNews() {
    if (!m_newsView)
        return;
    m_newsView->hide();
    setBoolean("zarmoNewsIsShown", false);
}

void GameLua::onUrlLoadCompleted(bool ok, const lang::String& title, pf::WebView*) {
    // The page counts as loaded only if the load succeeded and its title equals NEWS_TITLE. A page
    // with any other title, such as an error page, leaves the flag false.
    setBoolean("zarmoNewsURLIsLoaded", ok && title == NEWS_TITLE);
}

int GameLua::onLinkClicked(const lang::String&, pf::WebView*) {
    // Returns 2 for every link whatever its URL. The meaning of the value is decided by the web
    // view.
    return 2;
}

void GameLua::callLuaFunction(const lang::String&) {
}

void GameLua::createAssets() {
    // The script's start-up assets come first. The clip limits are applied only if an audio output
    // exists afterwards.
    call("createStartUpAssets");
    if (audio::AudioOutput* output = m_resources->getAudioOutput()) {
        // Indexed by track minus one, so track 1 allows 4 clips and track 3 allows 3. Track
        // numbers outside 1 to 5 keep the output's own limit.
        const int limits[] = {4, 6, 3, 5, 5};
        for (int track = 1; track <= 5; ++track)
            output->setClipCountLimit(track, limits[track - 1]);
    }
}

// Services of other platforms: nothing here.

void GameLua::callVersionUpdater() {
}

void GameLua::createDirectory(const lang::String&) {
}

bool GameLua::checkDirectory(const lang::String&) {
    // Reports every directory as missing.
    return false;
}

void GameLua::goToTaskSwitcherLua() {
}

void GameLua::initGameCenter() {
}

void GameLua::getLeaderboardScoresForPlayers() {
}

void GameLua::getLeaderboardScoresForRange(const lang::String&, float, float) {
}

void GameLua::showLeaderboards() {
}

void GameLua::showAchievements() {
}

void GameLua::postHighscore(const lang::String&, float) {
}

void GameLua::unlockAchievement(const lang::String&, const lang::String&) {
}

void GameLua::showAdvertisement() {
}

void GameLua::hideAdvertisement() {
}

void GameLua::showVideoAdvertisement() {
}

void GameLua::requestVideoAd() {
}

void GameLua::requestAndShowVideo() {
}

void GameLua::requestAd() {
}

void GameLua::logFlurryEvent(const lang::String&) {
}

void GameLua::logFlurryEventWithParam(const lang::String&, const lang::String&, const lang::String&) {
}

void GameLua::logFlurryEventWithParams(const lang::String&, const lang::String&) {
}

void GameLua::enableiAds() {
}

void GameLua::disableiAds() {
}

void GameLua::requestInterstitial() {
}

void GameLua::showInterstitial() {
}

// Natives of other platforms' services, never called.

void GameLua::damageOverTime(float) {
}

void GameLua::prepareGameCenter() {
}

void GameLua::removeGameCenter() {
}

void GameLua::removeSupport() {
}

void GameLua::getFriends() {
}

void GameLua::setFriends() {
}

void GameLua::getLeaderboardCategories() {
}

void GameLua::setLeaderboardCategories() {
}

void GameLua::getLeaderboardScoresForFriends() {
}

void GameLua::setLeaderboardScores() {
}

void GameLua::getAchievements() {
}

void GameLua::setAchievements() {
}

void GameLua::setAchievementMetaData() {
}

void GameLua::getLeaderboardScoreForLocalPlayer() {
}

void GameLua::showAchievementPopUp() {
}

void GameLua::highScoresPosted() {
}

void GameLua::stopMainMenuAnimation() {
}

void GameLua::hideLoadingInitGameCenter() {
}

void GameLua::prepareiAd() {
}

void GameLua::setInterstitialReady() {
}

void GameLua::interstitialDismissed() {
}

void GameLua::prepareAdMob() {
}

void GameLua::requestAdCallback() {
}

void GameLua::startAdTimer() {
}

void GameLua::setVideoReady() {
}

void GameLua::hidingFinished() {
}

void GameLua::fullScreenAdDisappeared() {
}

lang::String getUniqueID() {
    return "werouyamsruuw";
}
