#include "printlib/event_strings.h"

#include <QFile>
#include <QSaveFile>

TEventStrings::TEventStrings() = default;

TEventStrings::~TEventStrings() = default;

int TEventStrings::Add(const QString &line)
{
    Lines.append(line);
    const int index = Count() - 1;
    if (OnAdd)
        OnAdd(this);
    return index;
}

void TEventStrings::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    Lines.removeAt(index);
    if (OnDelete)
        OnDelete(this);
}

void TEventStrings::Insert(int index, const QString &line)
{
    Lines.insert(qBound(0, index, Count()), line);
}

void TEventStrings::Clear()
{
    Lines.clear();
}

void TEventStrings::AddStrings(const QStringList &lines)
{
    for (const QString &line : lines)
        Add(line);
}

void TEventStrings::Assign(const QStringList &lines)
{
    Clear();
    AddStrings(lines);
}

bool TEventStrings::LoadFromFile(const QString &fileName)
{
    Clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it starts no empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    AddStrings(lines);
    return true;
}

bool TEventStrings::SaveToFile(const QString &fileName) const
{
    // Unbuffered, so a short write (a full disk) shows in write()'s count:
    // a buffered QSaveFile commits a file cut short by a failed flush.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    QByteArray bytes;
    for (const QString &line : Lines)
        bytes += line.toUtf8() + "\r\n";
    return file.write(bytes) == bytes.size() && file.commit();
}
