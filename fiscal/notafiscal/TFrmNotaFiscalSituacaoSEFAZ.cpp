/*
 * Builds the read-only window that shows the authority's answer about one NF-e. It is a titled
 * dialog framed by JanelaEventoNFe, a monospaced, unwrapped text area filling it, and a
 * right-aligned "Sair" button that closes it. The global QPointer reads null once the window it
 * points to has been deleted.
 */
#include "fiscal/notafiscal/TFrmNotaFiscalSituacaoSEFAZ.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fiscal/notafiscal/JanelaEventoNFe.h"

QPointer<TFrmNotaFiscalSituacaoSEFAZ> FrmNotaFiscalSituacaoSEFAZ;

TFrmNotaFiscalSituacaoSEFAZ::TFrmNotaFiscalSituacaoSEFAZ(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FrmNotaFiscalSituacaoSEFAZ"));
    // Closing deletes the dialog, so no caller may keep a raw pointer to it after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    JanelaEventoNFe::Montar(this, QStringLiteral("Situação da Nota Fiscal na SEFAZ"), 890, 440, false);
    (void)JanelaEventoNFe::Titulo(this, QStringLiteral("Situação da Nota Fiscal na SEFAZ"));
    MemoDados = new QPlainTextEdit(this);
    MemoDados->setObjectName(QStringLiteral("MemoDados"));
    MemoDados->setReadOnly(true);
    MemoDados->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoDados->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoDados->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A fixed-width font with no wrapping keeps the dot-padded labels of TConversaSefaz::Situacao
    // ("Chave............: ") aligned in one column.
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    MemoDados->setFont(f);
    layout()->addWidget(MemoDados);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    BtnSair = JanelaEventoNFe::Botao(this, "BtnSair", QStringLiteral("Sair"));
    botoes->addWidget(BtnSair);
    // The cast assumes that the layout Montar installed is a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(botoes);
    connect(BtnSair, &QPushButton::clicked, this, &QDialog::close);
}

TFrmNotaFiscalSituacaoSEFAZ::~TFrmNotaFiscalSituacaoSEFAZ() = default;
