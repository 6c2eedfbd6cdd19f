#pragma once
// A ruler beside a page: a scale of units with ticks and numbers, horizontal
// or vertical. It knows nothing of pages; it is told where its zero lies,
// where the scale ends and how many pixels a unit has.

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

enum TRulerType : std::uint8_t { rtHorz, rtVert };

class TRuler : public QWidget
{
    Q_OBJECT

public:
    explicit TRuler(QWidget *parent = nullptr);

    // One tick of the scale: its pixel along the ruler, its length, and the
    // number written at a unit tick.
    struct Tick
    {
        int Position = 0;
        int Length = 0;
        bool Unit = false;
        std::optional<int> Number;
    };
    // The ticks painted for the ruler's current size and settings.
    std::vector<Tick> Ticks() const;

    TRulerType RulerType() const { return Type; }
    void SetRulerType(TRulerType type);
    int ZeroPozition() const { return Zero; }
    void SetZeroPozition(int position);
    int EndPozition() const { return End; }
    void SetEndPozition(int position);
    bool PaintBackground() const { return Background; }
    void SetPaintBackground(bool paint);
    bool PaintNumbers() const { return Numbers; }
    void SetPaintNumbers(bool paint);

    // The six unsigned settings by index: 0 PixelsByUnit, 1 RulerDetails
    // (an odd value is raised to the next even one), 2 SmallHeight,
    // 3 HalfHeight, 4 FullHeight, 5 RulerStep.
    std::uint16_t IndexedValue(int index) const;
    void SetIndexedValue(int index, std::uint16_t value);
    std::uint16_t PixelsByUnit() const { return Values[0]; }
    std::uint16_t RulerDetails() const { return Values[1]; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The band the numbers sit in.
    QRect NumberBand() const;

    TRulerType Type = rtHorz;
    int Zero = 0;
    int End = -1;
    bool Background = true;
    bool Numbers = true;
    // PixelsByUnit, RulerDetails, SmallHeight, HalfHeight, FullHeight,
    // RulerStep.
    std::uint16_t Values[6] = {32, 4, 3, 5, 2, 1};
};
