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
    // The texts of the pill row, in order (without the cost pill).
    QStringList pillTexts() const;
    qreal opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ModelRecord m_model;
};

} // namespace quilvo
