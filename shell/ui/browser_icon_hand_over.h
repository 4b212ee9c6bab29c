#pragma once
// BrowserIconHandOver: the This Computer browser's "Create as 3D Icon" while the New Icon page is
// open for it. The browser is minimised when the request begins; the page's OK or Cancel ends
// the request once, and only then is the browser brought back.

class BrowserIconHandOver {
public:
    // A browser asked for an icon (it is minimised meanwhile); a second request joins the first.
    void Begin() { m_open = true; }
    // The page's OK or Cancel: true when a browser's request was open (it is now closed), so the
    // browser is brought back once; false when the page was opened otherwise.
    bool Finish()
    {
        const bool open = m_open;
        m_open = false;
        return open;
    }

private:
    bool m_open = false;
};
