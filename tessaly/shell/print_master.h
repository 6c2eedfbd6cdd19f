#pragma once
// Stand-in for the print library's print master until the library is loaded:
// the object the main window creates and configures at start. It prints
// nothing; the print commands stay disabled while it is in place.

#include <QFont>
#include <QIcon>
#include <QString>

#include <functional>

class QWidget;

// The single print master; owned by the main window (not by `owner`).
class TCustomPrintMaster
{
public:
    explicit TCustomPrintMaster(QWidget *owner) : Owner(owner) {}
    virtual ~TCustomPrintMaster() = default;
    TCustomPrintMaster(const TCustomPrintMaster &) = delete;
    TCustomPrintMaster &operator=(const TCustomPrintMaster &) = delete;

    QWidget *GetOwner() const { return Owner; }

    QFont HeaderFont;
    QFont GrTitleFont;
    int PreviewZoom = 100;
    QString MasterCaption;
    QIcon MasterIcon;
    std::function<void()> OnMasterShow;
    std::function<void()> OnMasterClose;
    std::function<void()> OnDrawField;

private:
    QWidget *Owner = nullptr;
};
