#pragma once

#include "service/model_record.h"

#include <QAbstractButton>

namespace quilvo {

// One model as a card: title and cost pill, description (3 lines at most), the pills of its
// state, label, engine and categories, and the hint "Bấm để tạo video →". The whole card is one
// button (click, Space or Enter); a paused model's card is drawn at 55 % opacity.
class ModelCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit ModelCard(ModelRecord model, QWidget* parent = nullptr);

    const ModelRecord& model() const { return m_model; }
    // The title the card shows: "(không có tên)" when the model has none.
    static QString cardTitle(const ModelRecord& model);
    // A card has room for two rows of pills at most; an answer may list thousands of categories.
    static constexpr int maxPills = 12;
    // The texts of the pill row, in order (without the cost pill), maxPills at most.
    QStringList pillTexts() const;
    // How many pills the model has, those past maxPills too (they are counted in "+N").
    qsizetype pillCount() const;
    qreal opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<std::pair<QString, QColor>> pillRow() const;

    ModelRecord m_model;
};

} // namespace quilvo
