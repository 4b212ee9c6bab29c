#include "common/key_lines.h"

#include <deque>
#include <unordered_map>
#include <vector>

qsizetype ValueStartFor(const QString& line, const QString& key)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return -1;
    const qsizetype at = line.indexOf(key);
    return at >= 0 && at < equals ? equals + 1 : -1;
}

namespace {

// The keys as one automaton over UTF-16 code units, the units QString::indexOf compares.
class KeyAutomaton {
public:
    explicit KeyAutomaton(const QStringList& keys) : m_nodes(1)
    {
        qsizetype units = 0;
        for (const QString& key : keys)
            units += key.size();
        m_nodes.reserve(size_t(units) + 1);
        m_edges.reserve(size_t(units));
        for (qsizetype k = 0; k < keys.size(); ++k) {
            int node = 0;
            for (const QChar c : keys[k]) {
                int next = child(node, c.unicode());
                if (next == 0) {
                    next = int(m_nodes.size());
                    m_nodes.emplace_back();
                    m_edges.emplace(edge(node, c.unicode()), next);
                    m_nodes[size_t(node)].children.push_back(next);
                    m_nodes.back().unit = c.unicode();
                }
                node = next;
            }
            m_nodes[size_t(node)].key = int(k);
        }
        // Breadth first, so that each node's fallback (its longest proper suffix in the automaton)
        // is complete before its children need it.
        std::deque<int> queue(m_nodes[0].children.begin(), m_nodes[0].children.end());
        while (!queue.empty()) {
            const int node = queue.front();
            queue.pop_front();
            for (const int next : m_nodes[size_t(node)].children) {
                const char16_t unit = m_nodes[size_t(next)].unit;
                int fallback = m_nodes[size_t(node)].fallback;
                while (fallback != 0 && child(fallback, unit) == 0)
                    fallback = m_nodes[size_t(fallback)].fallback;
                const int target = child(fallback, unit);
                Node& n = m_nodes[size_t(next)];
                n.fallback = target != next ? target : 0;
                const Node& f = m_nodes[size_t(n.fallback)];
                n.nextKeyNode = f.key >= 0 ? n.fallback : f.nextKeyNode;
                queue.push_back(next);
            }
        }
    }

    // Runs the text through the automaton and calls found(key index) for every key occurrence
    // that ends in the text.
    template<class Found>
    void scan(QStringView text, Found&& found) const
    {
        int node = 0;
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            while (node != 0 && child(node, unit) == 0)
                node = m_nodes[size_t(node)].fallback;
            node = child(node, unit);
            for (int at = m_nodes[size_t(node)].key >= 0 ? node : m_nodes[size_t(node)].nextKeyNode; at != 0;
                 at = m_nodes[size_t(at)].nextKeyNode)
                found(m_nodes[size_t(at)].key);
        }
    }

private:
    struct Node {
        std::vector<int> children;
        int fallback = 0;
        int nextKeyNode = 0; // the nearest node along the fallbacks that ends a key
        int key = -1;        // the key ending here
        char16_t unit = 0;   // the unit leading here
    };

    static quint64 edge(int node, char16_t unit) { return (quint64(quint32(node)) << 16) | unit; }
    int child(int node, char16_t unit) const
    {
        const auto it = m_edges.find(edge(node, unit));
        return it == m_edges.end() ? 0 : it->second;
    }

    std::vector<Node> m_nodes;
    std::unordered_map<quint64, int> m_edges;
};

} // namespace

KeyLines::KeyLines(const QStringList& lines, const QStringList& keys)
{
    // A key without "=" starts before a line's first "=" exactly when it lies within the text in
    // front of it, so the automaton reads only that text. The others keep the plain rule.
    QStringList plain;
    for (const QString& key : keys) {
        if (m_lines.contains(key))
            continue;
        if (key.isEmpty() || key.contains(u'=')) {
            qsizetype found = -1;
            for (qsizetype i = 0; i < lines.size() && found < 0; ++i)
                if (ValueStartFor(lines[i], key) >= 0)
                    found = i;
            m_lines.insert(key, found);
            continue;
        }
        m_lines.insert(key, -1);
        plain << key;
    }
    if (plain.isEmpty())
        return;
    const KeyAutomaton automaton(plain);
    std::vector<qsizetype> first(size_t(plain.size()), -1);
    qsizetype missing = plain.size();
    for (qsizetype i = 0; i < lines.size() && missing > 0; ++i) {
        const qsizetype equals = lines[i].indexOf(u'=');
        if (equals <= 0)
            continue;
        automaton.scan(QStringView(lines[i]).left(equals), [&](int key) {
            if (first[size_t(key)] < 0) {
                first[size_t(key)] = i;
                --missing;
            }
        });
    }
    for (qsizetype k = 0; k < plain.size(); ++k)
        m_lines[plain[k]] = first[size_t(k)];
}
