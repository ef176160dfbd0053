#ifndef PF_WEBVIEWOBSERVER_H
#define PF_WEBVIEWOBSERVER_H

#include <lang/String.h>

namespace pf {

class WebView;

/** Hears a web view's page loads and links; knows the view that observes it. */
class WebViewObserver {
public:
    virtual ~WebViewObserver() = default;
    virtual void onUrlLoadCompleted(bool ok, const lang::String& title, WebView* view) = 0;
    virtual int onLinkClicked(const lang::String& url, WebView* view) = 0;
    virtual void callLuaFunction(const lang::String& name) = 0;

    /** The web view this observer is set on, null when none (or it is gone). */
    WebView* getWebView() const { return m_webView; }

private:
    friend class WebView;
    WebView* m_webView = nullptr;
};

} // namespace pf

#endif
