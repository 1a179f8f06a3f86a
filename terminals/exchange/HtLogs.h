#pragma once
// What the exchange shows and keeps as it goes: the master and detail logs
// (their whole text is what the server's exchange-log records store), the
// progress, and the questions it asks the user.

#include <QString>
#include <QStringList>
#include <functional>

namespace fennaro::terminals {

class HtMemos {
public:
    void Master(const QString& line);
    void Detail(const QString& line);
    void MasterClear();
    void DetailClear();
    QString masterText() const { return m_master.join(u'\n'); }
    QString detailText() const { return m_detail.join(u'\n'); }
    const QStringList& masterLines() const { return m_master; }
    const QStringList& detailLines() const { return m_detail; }

    std::function<void()> onChanged;

private:
    QStringList m_master, m_detail;
};

class HtProgress {
public:
    void setMaximum(int max);
    void setPosition(int pos);
    void step(int by = 1) { setPosition(m_pos + by); }
    int position() const { return m_pos; }
    int maximum() const { return m_max; }
    std::function<void(int pos, int max)> onChanged;

private:
    int m_pos = 0, m_max = 0;
};

class IHtPrompts {
public:
    // The answers of the approval question, as the original box numbered them.
    enum class Keep { Yes = 6, No = 7, All = 12 };
    virtual ~IHtPrompts() = default;
    virtual Keep askKeepPcData(const QString& text) = 0;
    virtual void beep() = 0;
};

} // namespace fennaro::terminals
