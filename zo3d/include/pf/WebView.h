#ifndef PF_WEBVIEW_H
#define PF_WEBVIEW_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace pf {

class WebViewImpl;
class WebViewObserver;

/**
 * A web page over a rectangle of the window. The desktop has none: it
 * ignores the rectangle and reports every load as failed.
 */
class WebView : public lang::Object {
public:
    WebView(int x, int y, int width, int height);
    /** Clears the observer's back pointer if it still names this view. */
    ~WebView() override;

    /** Keeps the observer and points it at this view; null is ignored. */
    void setObserver(WebViewObserver* observer);
    WebViewObserver* getObserver() const;

    void show();
    void hide();
    /** Tells the observer, if any, of a failed load before returning. */
    void loadUrl(const lang::String& url);
    void reload();
    int executeJavaScript(lang::String script);

private:
    int m_x = -1;
    int m_y = -1;
    lang::Ptr<WebViewImpl> m_impl;
};

} // namespace pf

#endif
