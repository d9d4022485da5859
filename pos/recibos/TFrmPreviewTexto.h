#pragma once

// The frame both receipt previews share: a read-only monospace view of the text, the choice of
// where to print, and the buttons and keys to print, save and leave. Each preview names its
// captions and keys and does its own printing and saving.

#include <QDialog>
#include <QKeySequence>
#include <QStringList>

class QAction;
class QBoxLayout;
class QComboBox;
class QPushButton;
class QTextEdit;

class TFrmPreviewTexto : public QDialog
{
    Q_OBJECT

public:
    QTextEdit* RichEditPreview = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnSair = nullptr;
    QAction* AcImprimir = nullptr;
    QAction* AcSalvar = nullptr;
    QAction* AcSair = nullptr;

protected:
    struct TLegendas
    {
        QString Destino;           // the label of the destination combo
        QString NomeDestino;       // its objectName
        QStringList Destinos;      // its items, the receipt printer first
        QString Imprimir;
        QKeySequence TeclaImprimir;
        QString Salvar;
        QKeySequence TeclaSalvar;
    };

    TFrmPreviewTexto(QWidget* AOwner, const QString& ANome, const TLegendas& ALegendas);

    // Shows the lines; centred or left-aligned.
    void MostrarLinhas(const QStringList& ALinhas, bool ACentralizar);
    // 0: the receipt printer; 1: a system printer.
    [[nodiscard]] int DestinoEscolhido() const;
    // The layout above the preview, for a preview's own title.
    [[nodiscard]] QBoxLayout* Layout() const { return FLayout; }
    [[nodiscard]] QComboBox* ComboDestino() const { return FDestino; }

    virtual void ImprimirClick() = 0;
    virtual void SalvarClick() = 0;

private:
    QBoxLayout* FLayout = nullptr;
    QComboBox* FDestino = nullptr;
};
