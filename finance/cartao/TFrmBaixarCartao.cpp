/*
 * A modal dialog that settles or reverses one card instalment, with its rules kept in FLogica,
 * which is built on the program's connection and the session's origin. Abrir loads the row through
 * FLogica and enables either settling or reversing. Mostrar copies the logic's fields into the
 * boxes, and Ler copies the boxes back. While the data panel is editable, leaving a value box
 * recomputes the amount received. Either button closes the dialog with accept only when FLogica
 * reports success; a refused settlement moves focus to the field the logic names.
 */
#include "finance/cartao/TFrmBaixarCartao.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TdmConexao.h"
#include "core/ValorDigitado.h"
#include "finance/banco/TContasBancarias.h"

namespace {

// The empty date of the date boxes: their minimum, shown blank.
const QDate kSemData(1899, 12, 30);

// Because setSpecialValueText shows the minimum date as the given text, a single space, setting
// kSemData leaves the box looking empty; lerData turns it back into a null QDate.
QDateEdit* caixaData(QWidget* APai, const QString& ANome)
{
    auto* d = new QDateEdit(APai);
    d->setObjectName(ANome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setMinimumDate(kSemData);
    d->setSpecialValueText(QStringLiteral(" "));
    return d;
}

// Only editable boxes get the value key filter; read-only ones such as the document value take no
// typing to filter.
QLineEdit* caixaValor(QWidget* APai, const QString& ANome, bool ASomenteLeitura)
{
    auto* e = new QLineEdit(APai);
    e->setObjectName(ANome);
    e->setAlignment(Qt::AlignRight);
    e->setReadOnly(ASomenteLeitura);
    if (!ASomenteLeitura)
        ContasBancarias::FiltrarTeclasValor(e);
    return e;
}

// An untouched (blank) date reaches the logic as an invalid QDate, so a missing payment date can
// be told apart from a chosen one; any other date passes as shown.
QDate lerData(const QDateEdit* AData)
{
    return AData->date() == kSemData ? QDate() : AData->date();
}

} // namespace

TFrmBaixarCartao::TFrmBaixarCartao(QWidget* AOwner)
    : QDialog(AOwner), FLogica(ConexaoDoPrograma(), ContasCartao::OrigemDaSessao())
{
    setObjectName(QStringLiteral("FrmBaixarCartao"));
    setWindowTitle(QStringLiteral("Baixa de Parcela Cartão"));
    setModal(true);
    resize(720, 460);
    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Baixar de Cartão"), this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 3);
    titulo->setFont(fonte);
    layout->addWidget(titulo);

    auto* documento = new QFormLayout();
    dbVencimento = caixaData(this, QStringLiteral("dbVencimento"));
    dbVencimento->setReadOnly(true);
    dbDocumento = new QLineEdit(this);
    dbDocumento->setObjectName(QStringLiteral("dbDocumento"));
    dbDocumento->setReadOnly(true);
    dbValor = caixaValor(this, QStringLiteral("dbValor"), true);
    documento->addRow(QStringLiteral("Vencimento"), dbVencimento);
    documento->addRow(QStringLiteral("Documento"), dbDocumento);
    documento->addRow(QStringLiteral("Valor Documento"), dbValor);
    layout->addLayout(documento);

    pnlDados = new QWidget(this);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* dados = new QFormLayout(pnlDados);
    dados->setContentsMargins(0, 0, 0, 0);
    dbTarifa = caixaValor(pnlDados, QStringLiteral("dbTarifa"), false);
    dbDataPagto = caixaData(pnlDados, QStringLiteral("dbDataPagto"));
    dbValorPago = caixaValor(pnlDados, QStringLiteral("dbValorPago"), false);
    cbEmpresa = new QComboBox(pnlDados);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    // Disabled because Mostrar fills it with the single destination company the logic gives, so
    // there is nothing to choose.
    cbEmpresa->setEnabled(false);
    cbConta = new QComboBox(pnlDados);
    cbConta->setObjectName(QStringLiteral("cbConta"));
    cbConta->setMinimumWidth(480);
    edtPlanoContas = new TEditCodigoPesquisa(ConexaoDoPrograma(), pnlDados);
    edtPlanoContas->setObjectName(QStringLiteral("edtPlanoContas"));
    // Typing a code looks up that plan's NOME; the search window below returns CODIGO_PLANO, which
    // Ler reads back through Codigo().
    edtPlanoContas->DefinirBusca(QStringLiteral("SELECT * FROM VIEW_PLANOCONTAS WHERE CODIGO_PLANO = :CODIGO"),
                                 QStringLiteral("NOME"));
    edtPlanoContas->DefinirTamanhoMaximo(20);
    TConfigPesquisa pesquisa;
    pesquisa.Sql = QStringLiteral("SELECT CODIGO_PLANO, NOME, TIPO FROM VIEW_PLANOCONTAS");
    pesquisa.Ordem = QStringLiteral("CODIGO_PLANO");
    pesquisa.Campos = {{QStringLiteral("CODIGO_PLANO"), QStringLiteral("Código"), TTipoBusca::tbComecaCom},
                       {QStringLiteral("NOME"), QStringLiteral("Nome"), TTipoBusca::tbContem, true, QString(), 300},
                       {QStringLiteral("TIPO"), QStringLiteral("Tipo"), TTipoBusca::tbIgual, true}};
    pesquisa.CampoRetorno = QStringLiteral("CODIGO_PLANO");
    edtPlanoContas->DefinirPesquisa(pesquisa);
    memHistorico = new QPlainTextEdit(pnlDados);
    memHistorico->setObjectName(QStringLiteral("memHistorico"));
    memHistorico->setTabChangesFocus(true);
    memHistorico->setMaximumHeight(70);
    dados->addRow(QStringLiteral("Tarifa"), dbTarifa);
    dados->addRow(QStringLiteral("Data Recebimento"), dbDataPagto);
    dados->addRow(QStringLiteral("Valor Recebido"), dbValorPago);
    dados->addRow(QStringLiteral("Empresa Destino"), cbEmpresa);
    dados->addRow(QStringLiteral("Conta Bancária"), cbConta);
    dados->addRow(QStringLiteral("Plano de Contas"), edtPlanoContas);
    dados->addRow(QStringLiteral("Histórico"), memHistorico);
    layout->addWidget(pnlDados);

    // Focus leaving any of these three boxes recomputes the amount received (eventFilter); the
    // read-only document value is included so tabbing through it also refreshes the figure.
    for (QLineEdit* e : {dbValor, dbTarifa, dbValorPago})
        e->installEventFilter(this);

    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    const auto botao = [this, botoes](const QString& ANome, const QString& ATexto, const QKeySequence& ATecla) {
        auto* b = new QPushButton(ATexto, this);
        b->setObjectName(ANome);
        // Not auto-default, so Enter in a box never presses "Baixar" or "Estornar" by accident.
        b->setAutoDefault(false);
        if (!ATecla.isEmpty()) {
            auto* acao = new QAction(ATexto, this);
            acao->setShortcut(ATecla);
            // The shortcut works anywhere inside the dialog. It clicks only an enabled button, so
            // F4 does nothing in reversal mode and F6 does nothing in settlement mode.
            acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(acao);
            connect(acao, &QAction::triggered, b, [b] {
                if (b->isEnabled())
                    b->click();
            });
        }
        botoes->addWidget(b);
        return b;
    };
    btnBaixar = botao(QStringLiteral("btnBaixar"), QStringLiteral("&Baixar (F4)"), QKeySequence(Qt::Key_F4));
    btnEstornar = botao(QStringLiteral("btnEstornar"), QStringLiteral("Estornar (F6)"), QKeySequence(Qt::Key_F6));
    btnSair = botao(QStringLiteral("btnSair"), QStringLiteral("Sai&r (Esc)"), QKeySequence());
    layout->addLayout(botoes);
    connect(btnBaixar, &QPushButton::clicked, this, &TFrmBaixarCartao::btnBaixarClick);
    connect(btnEstornar, &QPushButton::clicked, this, &TFrmBaixarCartao::btnEstornarClick);
    // Esc is the dialog's reject, the same as "Sair".
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns false with nothing shown when the logic cannot open the row. PrepararBaixa runs before
// Mostrar so the boxes show the prepared settlement values. Exactly one action button is enabled,
// and the data panel is editable only when settling.
bool TFrmBaixarCartao::Abrir(int ACodigo, bool ABaixar)
{
    if (!FLogica.Abrir(ACodigo))
        return false;
    if (ABaixar)
        FLogica.PrepararBaixa();
    btnBaixar->setEnabled(ABaixar);
    btnEstornar->setEnabled(!ABaixar);
    pnlDados->setEnabled(ABaixar);
    Mostrar();
    (ABaixar ? static_cast<QWidget*>(dbTarifa) : btnEstornar)->setFocus();
    return true;
}

void TFrmBaixarCartao::Mostrar()
{
    const TFrmBaixarCartaoLogica& l = FLogica;
    dbDocumento->setText(l.DOCUMENTO);
    dbVencimento->setDate(l.VENCIMENTO.isValid() ? l.VENCIMENTO : kSemData);
    dbValor->setText(ContasCartao::Valor(l.VALOR));
    dbTarifa->setText(ContasCartao::Valor(l.DESPESAS_CARTAO_VALOR));
    dbDataPagto->setDate(l.DATA_PAGTO.isValid() ? l.DATA_PAGTO : kSemData);
    // A zero amount received is shown as an empty box rather than a formatted zero.
    dbValorPago->setText(l.VALOR_PAGO == Currency(0) ? QString() : ContasCartao::Valor(l.VALOR_PAGO));
    cbEmpresa->clear();
    cbEmpresa->addItem(l.EmpresaDestino.DADOS, l.EmpresaDestino.ID);
    cbConta->clear();
    for (const TItemCartao& c : l.Contas)
        cbConta->addItem(c.DADOS, c.ID);
    // When CONTACAIXA is not among the listed accounts, findData gives -1 and no account is
    // selected; Ler then reads the account as 0.
    cbConta->setCurrentIndex(cbConta->findData(l.CONTACAIXA));
    edtPlanoContas->DefinirCodigo(l.PLANO_CONTAS);
    memHistorico->setPlainText(l.HISTORICO);
}

void TFrmBaixarCartao::Ler()
{
    TFrmBaixarCartaoLogica& l = FLogica;
    // As typed, for the net shown while editing; "Baixar" reads them again with their messages.
    l.DESPESAS_CARTAO_VALOR = ValorDigitado::Valor(dbTarifa->text());
    l.VALOR_PAGO = ValorDigitado::Valor(dbValorPago->text());
    l.DATA_PAGTO = lerData(dbDataPagto);
    // With no selection currentData would be invalid; 0 is passed instead, as "no account".
    l.CONTACAIXA = cbConta->currentIndex() < 0 ? 0 : cbConta->currentData().toInt();
    l.PLANO_CONTAS = edtPlanoContas->Codigo();
    l.HISTORICO = memHistorico->toPlainText();
}

// Reads every box first so the logic computes from what is on screen. It then overwrites the
// amount-received box with the logic's VALOR_PAGO, replacing whatever was typed there.
void TFrmBaixarCartao::CalcularLiquido()
{
    Ler();
    FLogica.CalcularLiquido();
    dbValorPago->setText(ContasCartao::Valor(FLogica.VALOR_PAGO));
}

bool TFrmBaixarCartao::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // Only when a row is open and the panel is editable, so in reversal mode the boxes are never
    // rewritten. The event is always passed on to QDialog, so focus handling is unchanged.
    if (AEvento->type() == QEvent::FocusOut && FLogica.Aberto() && pnlDados->isEnabled())
        CalcularLiquido();
    return QDialog::eventFilter(AObjeto, AEvento);
}

void TFrmBaixarCartao::btnBaixarClick()
{
    Ler();
    TCampoBaixaCartao foco = TCampoBaixaCartao::Nenhum;
    // The raw texts are passed along with the fields Ler set, so the logic can reject text that is
    // not a valid value. On refusal, foco names the field to fix.
    if (FLogica.Baixar(dbTarifa->text(), dbValorPago->text(), foco)) {
        accept();
        return;
    }
    switch (foco) {
    case TCampoBaixaCartao::DataPagamento:
        dbDataPagto->setFocus();
        break;
    case TCampoBaixaCartao::ValorPago:
        dbValorPago->setFocus();
        break;
    case TCampoBaixaCartao::Conta:
        cbConta->setFocus();
        break;
    case TCampoBaixaCartao::Tarifa:
        dbTarifa->setFocus();
        break;
    // A refusal tied to no field leaves focus where it was.
    case TCampoBaixaCartao::Nenhum:
        break;
    }
}

void TFrmBaixarCartao::btnEstornarClick()
{
    // When the reversal is refused the dialog stays open, showing the row as it was.
    if (FLogica.Estornar())
        accept();
}
