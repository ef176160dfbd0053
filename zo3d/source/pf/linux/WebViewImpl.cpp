#include "../WebViewImpl.h"

#include <pf/WebViewObserver.h>

namespace pf {

// The desktop has no web view: nothing shows and every load fails at once.
void WebViewImpl::show() {}

void WebViewImpl::hide() {}

void WebViewImpl::loadUrl(const lang::String&) {
    if (m_observer)
        m_observer->onUrlLoadCompleted(false, "", m_observer->getWebView());
}

int WebViewImpl::executeJavaScript(const lang::String&) {
    return 0;
}

} // namespace pf
