/*
 * Builds the program's borderless message dialog in code and applies TFrmAvisoSistemaLogica to it.
 * On every show, the public fields are copied into FLogica and turned into texts, captions,
 * colours and the button set. Key presses from the dialog and from its children all go through
 * TratarTecla, which asks FLogica which button a key means. Confirmar and Cancelar store the
 * answer in bRespostaMSG before closing, so the caller can read it once the modal loop returns.
 */
#include "platform/ui/TFrmAvisoSistema.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/ConfigurarSpeedButtons.h"

namespace {

constexpr int kLargura = 500;
constexpr int kAltura = 300;

// Makes a named panel that paints its own background in the given colour; without
// setAutoFillBackground the palette's Window colour would not be drawn.
QFrame* painel(const QString& nome, QWidget* pai, const QColor& fundo)
{
    auto* p = new QFrame(pai);
    p->setObjectName(nome);
    p->setAutoFillBackground(true);
    QPalette paleta = p->palette();
    paleta.setColor(QPalette::Window, fundo);
    p->setPalette(paleta);
    return p;
}

void corDoTexto(QLabel* rotulo, const QColor& cor)
{
    QPalette paleta = rotulo->palette();
    paleta.setColor(QPalette::WindowText, cor);
    rotulo->setPalette(paleta);
}

// Only the palette changes here; the colour shows because painel already turned auto-fill on for
// these panels.
void corDeFundo(QWidget* w, const QColor& cor)
{
    QPalette paleta = w->palette();
    paleta.setColor(QPalette::Window, cor);
    w->setPalette(paleta);
}

// Creates a flat, text-only button that expands to fill its panel through the layout built on pai,
// so the panel's colour shows behind the auto-raised button.
QToolButton* botao(const QString& nome, QWidget* pai)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont fonte = b->font();
    fonte.setBold(true);
    b->setFont(fonte);
    auto* layout = new QHBoxLayout(pai);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b);
    return b;
}

} // namespace

TFrmAvisoSistema::TFrmAvisoSistema(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmAvisoSistema"));
    setFixedSize(kLargura, kAltura);
    setModal(true);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // These colours are only the starting ones: AplicarConfiguracao repaints the top line and the
    // confirm panel by icon kind on every show.
    pnl_Topo = painel(QStringLiteral("pnl_Topo"), this, QColor(0xF4, 0xF6, 0xF9));
    pnl_Topo->setFixedHeight(32);
    auto* topo = new QHBoxLayout(pnl_Topo);
    topo->setContentsMargins(10, 0, 10, 0);
    auto* logo = new QLabel(QStringLiteral("Zavo"), pnl_Topo);
    logo->setObjectName(QStringLiteral("img_Logo"));
    QFont fonteLogo = logo->font();
    fonteLogo.setBold(true);
    logo->setFont(fonteLogo);
    Label1 = new QLabel(pnl_Topo);
    Label1->setObjectName(QStringLiteral("Label1"));
    topo->addWidget(logo);
    topo->addSpacing(10);
    topo->addWidget(Label1, 1);
    raiz->addWidget(pnl_Topo);

    pnl_LinhaTopo = painel(QStringLiteral("pnl_LinhaTopo"), this, QColor(0x62, 0xA5, 0xF4));
    pnl_LinhaTopo->setFixedHeight(3);
    raiz->addWidget(pnl_LinhaTopo);

    pnl_fundo = painel(QStringLiteral("pnl_fundo"), this, Qt::white);
    auto* fundo = new QVBoxLayout(pnl_fundo);
    fundo->setContentsMargins(10, 10, 10, 10);
    img_confirmacao = new QLabel(pnl_fundo);
    img_confirmacao->setObjectName(QStringLiteral("img_confirmacao"));
    img_confirmacao->setAlignment(Qt::AlignCenter);
    img_confirmacao->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    lbl_Pergunta = new QLabel(pnl_fundo);
    lbl_Pergunta->setObjectName(QStringLiteral("lbl_Pergunta"));
    lbl_Pergunta->setAlignment(Qt::AlignCenter);
    QFont fonteTitulo = lbl_Pergunta->font();
    fonteTitulo.setBold(true);
    fonteTitulo.setPointSize(fonteTitulo.pointSize() + 2);
    lbl_Pergunta->setFont(fonteTitulo);
    lbl_Texto = new QLabel(pnl_fundo);
    lbl_Texto->setObjectName(QStringLiteral("lbl_Texto"));
    lbl_Texto->setAlignment(Qt::AlignCenter);
    lbl_Texto->setWordWrap(true);
    // Plain text, so any markup in a message is shown exactly as typed.
    lbl_Texto->setTextFormat(Qt::PlainText);
    // Caps the text at 400 pixels, so word wrap breaks long messages well inside the 500-pixel
    // dialog.
    lbl_Texto->setMaximumWidth(kLargura - 100);
    fundo->addWidget(img_confirmacao);
    fundo->addWidget(lbl_Pergunta);
    fundo->addWidget(lbl_Texto, 1, Qt::AlignHCenter);
    raiz->addWidget(pnl_fundo, 1);

    pnl_botoes = painel(QStringLiteral("pnl_botoes"), this, Qt::white);
    pnl_botoes->setFixedHeight(44);
    auto* botoes = new QHBoxLayout(pnl_botoes);
    botoes->setContentsMargins(3, 3, 3, 3);
    botoes->setSpacing(3);
    pnl_cancelar = painel(QStringLiteral("pnl_cancelar"), pnl_botoes, QColor(0x80, 0x80, 0x80));
    btn_Cancela = botao(QStringLiteral("btn_Cancela"), pnl_cancelar);
    pnl_confirmar = painel(QStringLiteral("pnl_confirmar"), pnl_botoes, QColor(0x62, 0xA5, 0xF4));
    btn_Confirma = botao(QStringLiteral("btn_Confirma"), pnl_confirmar);
    botoes->addWidget(pnl_cancelar, 1);
    botoes->addWidget(pnl_confirmar, 1);
    raiz->addWidget(pnl_botoes);

    connect(btn_Confirma, &QToolButton::clicked, this, &TFrmAvisoSistema::Confirmar);
    connect(btn_Cancela, &QToolButton::clicked, this, &TFrmAvisoSistema::Cancelar);
    // Keyboard preview: Enter and Esc mean the dialog's buttons whichever child has the focus.
    const auto filhos = findChildren<QWidget*>();
    // The filter goes on the children that exist at this point, which includes every widget built
    // above.
    for (QWidget* filho : filhos)
        filho->installEventFilter(this);

    ConfigurarSpeedButtons(this);
}

void TFrmAvisoSistema::AplicarConfiguracao()
{
    // The fields are copied again on every call, so changes made to them after construction take
    // effect at the next show.
    FLogica.sTituloJanela = sTituloJanela;
    FLogica.sTituloMensagem = sTituloMensagem;
    FLogica.sMSG = sMSG;
    FLogica.sCaminhoIcone = sCaminhoIcone;
    FLogica.sTipo = sTipo;

    setWindowTitle(FLogica.TituloJanela());
    Label1->setText(FLogica.TituloJanela());
    lbl_Pergunta->setText(FLogica.TituloMensagem());
    // The caller's CR LF is one line break on screen.
    QString texto = FLogica.Texto();
    // CR LF is replaced before lone CR, so "A\r\nB" becomes "A\nB" with one break rather than two.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(u'\r', u'\n');
    lbl_Texto->setText(texto);

    btn_Confirma->setText(FLogica.LegendaConfirmar());
    btn_Cancela->setText(FLogica.LegendaCancelar());
    if (FLogica.SomenteOk()) {
        pnl_cancelar->hide();
        // 494 is the dialog width less the 3-pixel margins on each side of the button row, so the
        // single button spans it.
        btn_Confirma->setFixedWidth(kLargura - 6);
    } else {
        pnl_cancelar->show();
        // Undoes a fixed width left by an earlier OK-only call, since setFixedWidth set both the
        // minimum and the maximum.
        btn_Confirma->setMinimumWidth(0);
        btn_Confirma->setMaximumWidth(QWIDGETSIZE_MAX);
    }

    const QColor corTexto = FLogica.CorTexto();
    corDoTexto(Label1, corTexto);
    corDoTexto(lbl_Pergunta, corTexto);
    corDoTexto(lbl_Texto, corTexto);
    corDeFundo(pnl_confirmar, FLogica.CorDestaque());
    corDeFundo(pnl_LinhaTopo, FLogica.CorDestaque());
}

void TFrmAvisoSistema::showEvent(QShowEvent* evento)
{
    // Configuration and centring run before the base show, so the dialog first appears with its
    // texts and at its place. Focus moves to the confirm button once it is visible.
    AplicarConfiguracao();
    Centralizar();
    QDialog::showEvent(evento);
    btn_Confirma->setFocus();
}

void TFrmAvisoSistema::keyPressEvent(QKeyEvent* evento)
{
    // Only keys that TratarTecla does not claim reach QDialog, so Enter and Esc never take
    // QDialog's own default-button or reject handling.
    if (!TratarTecla(evento->key()))
        QDialog::keyPressEvent(evento);
}

bool TFrmAvisoSistema::eventFilter(QObject* objeto, QEvent* evento)
{
    // Returning true consumes the key before the focused child sees it, so a focused button cannot
    // act on Enter or Esc itself.
    if (evento->type() == QEvent::KeyPress
        && TratarTecla(static_cast<QKeyEvent*>(evento)->key()))
        return true;
    return QDialog::eventFilter(objeto, evento);
}

bool TFrmAvisoSistema::TratarTecla(int tecla)
{
    switch (FLogica.BotaoDaTecla(tecla)) {
    case TFrmAvisoSistemaLogica::TBotao::Confirmar:
        Confirmar();
        return true;
    case TFrmAvisoSistemaLogica::TBotao::Cancelar:
        Cancelar();
        return true;
    case TFrmAvisoSistemaLogica::TBotao::Nenhum:
        break;
    }
    return false;
}

void TFrmAvisoSistema::Confirmar()
{
    // The answer is set before accept and reject, so it is already in place when exec returns to
    // the caller.
    bRespostaMSG = true;
    accept();
}

void TFrmAvisoSistema::Cancelar()
{
    bRespostaMSG = false;
    reject();
}

void TFrmAvisoSistema::Centralizar()
{
    // Centres on the parent's top-level frame, else on the primary screen's free area; with
    // neither, the position is left as it is. For a 1920x1080 area, the centres (959, 539) and
    // (249, 149) give a top-left corner of (710, 390).
    const QWidget* pai = parentWidget();
    QRect area;
    if (pai)
        area = pai->window()->frameGeometry();
    else if (const QScreen* tela = QGuiApplication::primaryScreen())
        area = tela->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}
