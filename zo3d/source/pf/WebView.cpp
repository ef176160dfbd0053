/*
 * Wraps the platform web view, with each call going straight to the platform object, which keeps
 * the observer pointer. Attaching an observer also writes the view into the observer's m_webView.
 * On destruction that field is cleared only if it still points at this view, so an observer since
 * attached to another view keeps its link.
 */
#include <pf/WebView.h>

#include "WebViewImpl.h"

#include <pf/WebViewObserver.h>

namespace pf {

WebView::WebView(int, int, int, int) : m_impl(new WebViewImpl) {}

WebView::~WebView() {
    // The observer outlives the view: leave it no dangling pointer.
    WebViewObserver* observer = m_impl->getObserver();
    if (observer && observer->m_webView == this)
        observer->m_webView = nullptr;
}

void WebView::setObserver(WebViewObserver* observer) {
    // A null observer is ignored, so the platform object keeps the one it had.
    if (!observer)
        return;
    observer->m_webView = this;
    m_impl->setObserver(observer);
}

WebViewObserver* WebView::getObserver() const {
    return m_impl->getObserver();
}

void WebView::show() {
    m_impl->show();
}

void WebView::hide() {
    m_impl->hide();
}

void WebView::loadUrl(const lang::String& url) {
    m_impl->loadUrl(url);
}

void WebView::reload() {
    m_impl->loadUrl("");
}

int WebView::executeJavaScript(lang::String script) {
    return m_impl->executeJavaScript(script);
}

} // namespace pf
