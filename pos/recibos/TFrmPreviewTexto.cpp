/*
 * Builds the modal preview dialog the receipt previews share: a read-only monospace text view, a
 * destination combo and three buttons, each wired to an action with its own shortcut. Subclasses
 * supply captions and keys through TLegendas and fill the view with MostrarLinhas. They also
 * implement ImprimirClick and SalvarClick, which the print and save actions call; the leave action
 * rejects the dialog.
 */
#include "pos/recibos/TFrmPreviewTexto.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QAction* criarAcao(QWidget* dono, const QString& texto, const QKeySequence& tecla)
{
    auto* acao = new QAction(texto, dono);
    acao->setShortcut(tecla);
    // The key fires while focus is anywhere inside the dialog, including the text view, and the
    // action has to be added to the dialog for that to work.
    acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    dono->addAction(acao);
    return acao;
}

QPushButton* criarBotao(QWidget* dono, const QString& nome, QAction* acao, QHBoxLayout* linha)
{
    auto* botao = new QPushButton(acao->text(), dono);
    botao->setObjectName(nome);
    // Keeps Enter from pressing a button as the dialog's default.
    botao->setAutoDefault(false);
    // Button and shortcut both go through the action, so they share one path.
    QObject::connect(botao, &QPushButton::clicked, acao, &QAction::trigger);
    linha->addWidget(botao);
    return botao;
}

} // namespace

TFrmPreviewTexto::TFrmPreviewTexto(QWidget* AOwner, const QString& ANome, const TLegendas& ALegendas)
    : QDialog(AOwner)
{
    setObjectName(ANome);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    FLayout = layout;

    RichEditPreview = new QTextEdit(this);
    RichEditPreview->setObjectName(QStringLiteral("RichEditPreview"));
    RichEditPreview->setReadOnly(true);
    RichEditPreview->setAcceptRichText(false);
    RichEditPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fonte(QStringLiteral("Courier New"), 9);
    // The hint and fixed pitch keep the receipt's columns aligned even if that font face is
    // missing.
    fonte.setStyleHint(QFont::TypeWriter);
    fonte.setFixedPitch(true);
    RichEditPreview->setFont(fonte);
    layout->addWidget(RichEditPreview, 1);

    auto* linha = new QHBoxLayout;
    auto* rotulo = new QLabel(ALegendas.Destino, this);
    FDestino = new QComboBox(this);
    FDestino->setObjectName(ALegendas.NomeDestino);
    // The item order sets the index that DestinoEscolhido returns.
    FDestino->addItems(ALegendas.Destinos);
    rotulo->setBuddy(FDestino);
    linha->addWidget(rotulo);
    linha->addWidget(FDestino, 1);
    layout->addLayout(linha);

    AcImprimir = criarAcao(this, ALegendas.Imprimir, ALegendas.TeclaImprimir);
    AcSalvar = criarAcao(this, ALegendas.Salvar, ALegendas.TeclaSalvar);
    AcSair = criarAcao(this, QStringLiteral("Sair (Esc)"), QKeySequence(Qt::Key_Escape));
    connect(AcImprimir, &QAction::triggered, this, [this] { ImprimirClick(); });
    connect(AcSalvar, &QAction::triggered, this, [this] { SalvarClick(); });
    // Esc and Sair both close the dialog as rejected.
    connect(AcSair, &QAction::triggered, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    btnImprimir = criarBotao(this, QStringLiteral("btnImprimir"), AcImprimir, botoes);
    btnSalvar = criarBotao(this, QStringLiteral("btnSalvar"), AcSalvar, botoes);
    btnSair = criarBotao(this, QStringLiteral("btnSair"), AcSair, botoes);
    layout->addLayout(botoes);
    resize(560, 640);
}

void TFrmPreviewTexto::MostrarLinhas(const QStringList& ALinhas, bool ACentralizar)
{
    // Centred lines wrap at the view's width so that each stands in its middle; left-aligned
    // ones keep their columns.
    RichEditPreview->setLineWrapMode(ACentralizar ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    RichEditPreview->setPlainText(ALinhas.join(u'\n'));
    QTextCursor cursor(RichEditPreview->document());
    // Selects the whole document so the alignment merges into every block, one block per line;
    // merging keeps the blocks' other formatting.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat formato;
    formato.setAlignment(ACentralizar ? Qt::AlignHCenter : Qt::AlignLeft);
    cursor.mergeBlockFormat(formato);
}

int TFrmPreviewTexto::DestinoEscolhido() const
{
    return FDestino->currentIndex();
}
