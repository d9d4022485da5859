/*
 * Builds the common frame of the NF-e event dialogs. Montar sets the caption, modality, size and
 * frame, and installs a vertical layout. Titulo appends a coloured title bar holding a bold white
 * label. Botao makes a named button and leaves it to the caller to place. Titulo adds its bar to
 * the layout Montar installs, so Montar must run first on the same dialog.
 */
#include "fiscal/notafiscal/JanelaEventoNFe.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace JanelaEventoNFe {

void Montar(QDialog* AJanela, const QString& ACaption, int ALargura, int AAltura, bool ASemBorda)
{
    AJanela->setWindowTitle(ACaption);
    AJanela->setModal(true);
    AJanela->resize(ALargura, AAltura);
    // Only one of the two flags is turned on: either a borderless window or a tool window.
    AJanela->setWindowFlag(ASemBorda ? Qt::FramelessWindowHint : Qt::Tool, true);
    new QVBoxLayout(AJanela);
}

QLabel* Titulo(QDialog* AJanela, const QString& ATexto)
{
    auto* barra = new QFrame(AJanela);
    barra->setObjectName(QStringLiteral("pnTitulo"));
    barra->setAutoFillBackground(true);
    barra->setStyleSheet(QStringLiteral("#pnTitulo { background-color: #1f4e79; } #LblBarraTitulo { color: white; font-weight: bold; }"));
    auto* l = new QHBoxLayout(barra);
    auto* rotulo = new QLabel(ATexto, barra);
    rotulo->setObjectName(QStringLiteral("LblBarraTitulo"));
    l->addWidget(rotulo);
    AJanela->layout()->addWidget(barra);
    return rotulo;
}

QPushButton* Botao(QDialog* AJanela, const char* ANome, const QString& ATexto)
{
    auto* b = new QPushButton(ATexto, AJanela);
    b->setObjectName(QString::fromLatin1(ANome));
    // With autoDefault off, Enter does not press this button.
    b->setAutoDefault(false);
    return b;
}

} // namespace JanelaEventoNFe
