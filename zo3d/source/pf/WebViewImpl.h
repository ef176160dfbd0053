#ifndef PF_WEBVIEWIMPL_H
#define PF_WEBVIEWIMPL_H

#include <lang/Object.h>
#include <lang/String.h>

namespace pf {

class WebViewObserver;

class WebViewImpl : public lang::Object {
public:
    void setObserver(WebViewObserver* observer) { m_observer = observer; }
    WebViewObserver* getObserver() const { return m_observer; }
    void show();
    void hide();
    /** Reports a failed load to the observer, if one is kept. */
    void loadUrl(const lang::String& url);
    int executeJavaScript(const lang::String& script);

private:
    WebViewObserver* m_observer = nullptr;
};

} // namespace pf

#endif
