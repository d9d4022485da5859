/*
 * The settlement dialog for one title. The constructor lays out the fields from a TConfiguracao
 * (object names, labels, destinations), while every figure and rule stays in the
 * TFrmBaixaTituloLogica the dialog owns. On each trip, LerCampos copies the widgets' text into the
 * logic, the logic computes or writes, and Exibir copies the logic's fields back into every
 * widget. Abrir must run before the dialog is used: its mode decides which buttons work and
 * whether the data panel is editable. A refused settlement puts focus on the field the logic
 * names, or shows the title as reread.
 */
#include "finance/baixa/TFrmBaixaTitulo.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TdmConexao.h"
#include "finance/banco/TContasBancarias.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"

namespace {

// The object name comes from a Latin-1 C string. The second widget's name in each row also names
// its label (see par).
QLineEdit* caixa(QWidget* APai, const char* ANome, bool ASomenteLeitura = false)
{
    auto* e = new QLineEdit(APai);
    e->setObjectName(QString::fromLatin1(ANome));
    e->setReadOnly(ASomenteLeitura);
    return e;
}

// A rate of 0 to 100 with up to four decimals: anything above 100 cannot be typed.
class TValidadorPercentual : public QDoubleValidator
{
public:
    // Range 0 to 100 with four decimals in the Brazilian locale, so the comma is the decimal
    // separator and "12,5" is read as twelve and a half.
    explicit TValidadorPercentual(QObject* APai) : QDoubleValidator(0, 100, 4, APai)
    {
        setNotation(QDoubleValidator::StandardNotation);
        setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    State validate(QString& ATexto, int& APosicao) const override
    {
        const State estado = QDoubleValidator::validate(ATexto, APosicao);
        bool ok = false;
        const double valor = locale().toDouble(ATexto, &ok);
        // The base result is kept unless the text parses, in this locale, to more than 100. Then
        // the keystroke is rejected outright, as for "100,5" or "150".
        return ok && valor > 100 ? Invalid : estado;
    }
};

// An invalid date shows as empty text. The dd/MM/yyyy form is the same one LerCampos parses back.
QString textoData(const QDate& AData) { return AData.isValid() ? AData.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

} // namespace

TFrmBaixaTitulo::TFrmBaixaTitulo(std::unique_ptr<TFrmBaixaTituloLogica> ALogica, const TConfiguracao& AConfiguracao,
                                 QWidget* AOwner)
    : QDialog(AOwner), FLogica(std::move(ALogica)), FContaSempreHabilitada(AConfiguracao.ContaSempreHabilitada)
{
    setObjectName(QString::fromLatin1(AConfiguracao.Nome));
    setWindowTitle(AConfiguracao.Legenda);
    // The dialog deletes itself when closed, so a caller must not use the pointer after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);

    pnlDados = new QWidget(this);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    edtPessoa = caixa(pnlDados, AConfiguracao.NomePessoa, true);
    edtNomePessoa = caixa(pnlDados, AConfiguracao.NomeNomePessoa, true);
    edtData = caixa(pnlDados, "edtData", true);
    edtVencimento = caixa(pnlDados, "edtVencimento", true);
    edtDocumento = caixa(pnlDados, "edtDocumento", true);
    edtNossoNumero = caixa(pnlDados, "edtNossoNumero", true);
    edtValor = caixa(pnlDados, "edtValor", true);
    // A code typed here is looked up in PLANO_CONTAS_DETALHES and its NOME is shown. The search
    // list is the one the payables' logic offers.
    edtPlanoConta = new TEditCodigoPesquisa(ConexaoDoPrograma(), pnlDados);
    edtPlanoConta->setObjectName(QStringLiteral("edtPlanoConta"));
    edtPlanoConta->DefinirBusca(QStringLiteral("SELECT * FROM PLANO_CONTAS_DETALHES WHERE CODIGO = :CODIGO"),
                                QStringLiteral("NOME"));
    edtPlanoConta->DefinirPesquisa(TFrmIncluirCtaPagarLogica::PesquisaPlanoContas());
    edtDesconto = caixa(pnlDados, "edtDesconto");
    edtJuros = caixa(pnlDados, "edtJuros");
    // Each validator is parented to its edit and goes with it.
    for (QLineEdit* e : {edtDesconto, edtJuros})
        e->setValidator(new TValidadorPercentual(e));
    // The discount amount, the interest amount and the total (below) are read-only. Only the logic
    // fills them, and LerCampos never reads them back.
    edtDescontoValor = caixa(pnlDados, "edtDescontoValor", true);
    edtJurosValor = caixa(pnlDados, "edtJurosValor", true);
    edtMulta = caixa(pnlDados, "edtMulta");
    edtCartorio = caixa(pnlDados, "edtCartorio");
    edtOutrasDespesas = caixa(pnlDados, "edtOutrasDespesas");
    edtDespesaTotal = caixa(pnlDados, "edtDespesaTotal", true);
    edtDataPagto = caixa(pnlDados, "edtDataPagto");
    // A blank date shows as underscores. A half-typed date fails the parse in LerCampos and
    // reaches the logic as an invalid QDate.
    edtDataPagto->setInputMask(QStringLiteral("99/99/9999;_"));
    edtValorPago = caixa(pnlDados, "edtValorPago");
    edtHistorico = caixa(pnlDados, "edtHistorico");
    memObservacao = new QPlainTextEdit(pnlDados);
    memObservacao->setObjectName(QStringLiteral("memObservacao"));
    memObservacao->setMaximumHeight(60);
    rgContaRecebimento = new QComboBox(pnlDados);
    rgContaRecebimento->setObjectName(QStringLiteral("rgContaRecebimento"));
    // The configuration's order of destinations matters: index 1 is the one that enables the
    // bank-account group, both in Exibir and in ConfigurarDestino.
    rgContaRecebimento->addItems(AConfiguracao.Destinos);
    gbDestino = new QGroupBox(QStringLiteral("Destino da Conta:"), pnlDados);
    gbDestino->setObjectName(QStringLiteral("gbDestino"));
    auto* destino = new QFormLayout(gbDestino);
    edtContaCredito = new TEditCodigoPesquisa(ConexaoDoPrograma(), gbDestino);
    edtContaCredito->setObjectName(QStringLiteral("edtContaCredito"));
    // FLogica is already set here because it is initialised in the member list, so the account
    // search can be limited to its company.
    ContasBancarias::PesquisarContasDaEmpresa(*edtContaCredito, FLogica->Empresa());
    destino->addRow(QStringLiteral("Debitar em Conta Corrente"), edtContaCredito);

    int linha = 0;
    // Places a label and widget in columns 0 and 1, and an optional second pair in columns 2 and
    // 3, then moves to the next row.
    const auto par = [&](const QString& ARotulo, QWidget* AEsquerda, const QString& ARotulo2, QWidget* ADireita) {
        auto* rotulo = new QLabel(ARotulo, pnlDados);
        rotulo->setBuddy(AEsquerda);
        grade->addWidget(rotulo, linha, 0);
        grade->addWidget(AEsquerda, linha, 1);
        if (ADireita) {
            auto* rotulo2 = new QLabel(ARotulo2, pnlDados);
            // The label takes the widget's name with its three-letter prefix replaced:
            // "edtVencimento" gives "lblVencimento".
            rotulo2->setObjectName(QStringLiteral("lbl") + ADireita->objectName().mid(3));
            rotulo2->setBuddy(ADireita);
            grade->addWidget(rotulo2, linha, 2);
            grade->addWidget(ADireita, linha, 3);
        }
        ++linha;
    };
    par(AConfiguracao.RotuloPessoa, edtPessoa, QString(), edtNomePessoa);
    par(QStringLiteral("Data:"), edtData, QStringLiteral("Vencimento:"), edtVencimento);
    par(QStringLiteral("Documento:"), edtDocumento, QStringLiteral("Nosso Número:"), edtNossoNumero);
    par(QStringLiteral("Valor:"), edtValor, QStringLiteral("Plano de Contas:"), edtPlanoConta);
    par(QStringLiteral("Desconto %:"), edtDesconto, QStringLiteral("Valor Desconto:"), edtDescontoValor);
    par(QStringLiteral("Juros %:"), edtJuros, QStringLiteral("Valor Juros:"), edtJurosValor);
    par(QStringLiteral("Valor Multa:"), edtMulta, QStringLiteral("Despesas Cartório:"), edtCartorio);
    par(QStringLiteral("Outras Despesas"), edtOutrasDespesas, QStringLiteral("Despesa Total"), edtDespesaTotal);
    par(QStringLiteral("Data Pagamento:"), edtDataPagto, AConfiguracao.RotuloValorPago, edtValorPago);
    par(QStringLiteral("Histórico:"), edtHistorico, AConfiguracao.RotuloDestino, rgContaRecebimento);
    grade->addWidget(new QLabel(QStringLiteral("Observação:"), pnlDados), linha, 0);
    grade->addWidget(memObservacao, linha, 1, 1, 3);
    ++linha;
    // The destination group spans all four columns, below the observation row.
    grade->addWidget(gbDestino, linha, 0, 1, 4);
    layout->addWidget(pnlDados);

    auto* botoes = new QHBoxLayout();
    const auto botao = [&](const char* ANome, const QString& ATexto, Qt::Key ATecla, void (TFrmBaixaTitulo::*AAcao)()) {
        auto* b = new QPushButton(ATexto, this);
        b->setObjectName(QString::fromLatin1(ANome));
        // With autoDefault off, Enter in a field does not press any of these buttons.
        b->setAutoDefault(false);
        botoes->addWidget(b);
        connect(b, &QPushButton::clicked, this, AAcao);
        if (ATecla != Qt::Key_unknown) {
            auto* atalho = new QShortcut(QKeySequence(ATecla), this);
            // A QShortcut fires even when its button is disabled. The check keeps, for example, F4
            // from settling while the window only shows the title.
            connect(atalho, &QShortcut::activated, b, [b] {
                if (b->isEnabled())
                    b->click();
            });
        }
        return b;
    };
    botoes->addStretch(1);
    btnBaixar = botao("btnBaixar", QStringLiteral("&Baixar (F4)"), Qt::Key_F4, &TFrmBaixaTitulo::btnBaixarClick);
    btnEstornar = botao("btnEstornar", QStringLiteral("Estornar (F6)"), Qt::Key_F6, &TFrmBaixaTitulo::btnEstornarClick);
    btnCancelar = botao("btnCancelar", QStringLiteral("&Cancelar (F5)"), Qt::Key_F5, &TFrmBaixaTitulo::btnCancelarClick);
    // Esc is the dialog's own way out.
    btnSair = botao("btnSair", QStringLiteral("Sai&r (Esc)"), Qt::Key_unknown, &TFrmBaixaTitulo::reject);
    layout->addLayout(botoes);

    // Leaving the discount rate, or a rate or charge after it, computes the amounts again: the
    // amount paid follows every change of them (F4 computes too before it writes).
    for (QLineEdit* e : {edtDesconto, edtJuros, edtMulta, edtCartorio, edtOutrasDespesas})
        e->installEventFilter(this);
    // Only user changes reach ConfigurarDestino, because Exibir blocks this signal while it sets
    // the index.
    connect(rgContaRecebimento, &QComboBox::currentIndexChanged, this, &TFrmBaixaTitulo::ConfigurarDestino);
}

bool TFrmBaixaTitulo::Abrir(int ACodigo, TModo AModo)
{
    // When the logic cannot open the title, no widget or button is touched and the caller gets
    // false.
    if (!FLogica->Abrir(ACodigo))
        return false;
    // IniciarBaixa runs before Exibir so the first display already shows the settlement's starting
    // values.
    if (AModo == TModo::Baixar)
        FLogica->IniciarBaixa();
    btnBaixar->setEnabled(AModo == TModo::Baixar);
    btnEstornar->setEnabled(AModo == TModo::Estornar);
    // Cancelar works while settling and while reversing; viewing leaves only Sair.
    btnCancelar->setEnabled(AModo != TModo::Visualizar);
    // A disabled panel also stops the event filter from recomputing in the reversal and view
    // modes.
    pnlDados->setEnabled(AModo == TModo::Baixar);
    Exibir();
    return true;
}

void TFrmBaixaTitulo::Exibir()
{
    setWindowTitle(FLogica->Titulo());
    edtPessoa->setText(FLogica->Pessoa());
    edtNomePessoa->setText(FLogica->NomePessoa());
    edtData->setText(textoData(FLogica->DATA));
    edtVencimento->setText(textoData(FLogica->VENCIMENTO));
    edtDocumento->setText(FLogica->DOCUMENTO);
    edtNossoNumero->setText(FLogica->NOSSONUMERO);
    edtValor->setText(FLogica->VALOR);
    edtPlanoConta->DefinirCodigo(FLogica->ID_PLANO_CONTA);
    edtDesconto->setText(FLogica->DESCONTO);
    edtDescontoValor->setText(FLogica->DESCONTOVALOR);
    edtJuros->setText(FLogica->DESPESAS_JUROS);
    edtJurosValor->setText(FLogica->DESPESAS_JUROSVALOR);
    edtMulta->setText(FLogica->DESPESAS_MULTA);
    edtCartorio->setText(FLogica->DESPESAS_CARTORIO);
    // The "Outras Despesas" box holds DESPESAS_BOLETO. Keep this mapping in step with LerCampos
    // and Focar.
    edtOutrasDespesas->setText(FLogica->DESPESAS_BOLETO);
    edtDespesaTotal->setText(FLogica->DESPESAS_TOTAL);
    edtDataPagto->setText(textoData(FLogica->DATA_PAGTO));
    edtValorPago->setText(FLogica->VALOR_PAGO);
    edtHistorico->setText(FLogica->HISTORICO);
    memObservacao->setPlainText(FLogica->OBSERVACAO);
    {
        // Without the blocker, setting the index would run ConfigurarDestino midway through
        // Exibir. LerCampos would then push half-refreshed widgets back into the logic and might
        // clear the account.
        const QSignalBlocker bloqueio(rgContaRecebimento);
        rgContaRecebimento->setCurrentIndex(FLogica->Destino());
    }
    // The same rule as ConfigurarDestino: the account group is enabled when the configuration
    // always enables it or the destination is index 1.
    gbDestino->setEnabled(FContaSempreHabilitada || FLogica->Destino() == 1);
    edtContaCredito->DefinirCodigo(FLogica->CONTA_CREDITO);
}

void TFrmBaixaTitulo::LerCampos()
{
    // Only the fields the user can type are copied. The computed amounts stay as the logic last
    // set them.
    FLogica->ID_PLANO_CONTA = edtPlanoConta->Codigo();
    FLogica->DESCONTO = edtDesconto->text();
    FLogica->DESPESAS_JUROS = edtJuros->text();
    FLogica->DESPESAS_MULTA = edtMulta->text();
    FLogica->DESPESAS_CARTORIO = edtCartorio->text();
    FLogica->DESPESAS_BOLETO = edtOutrasDespesas->text();
    FLogica->DATA_PAGTO = QDate::fromString(edtDataPagto->text(), QStringLiteral("dd/MM/yyyy"));
    FLogica->VALOR_PAGO = edtValorPago->text();
    FLogica->HISTORICO = edtHistorico->text();
    FLogica->OBSERVACAO = memObservacao->toPlainText();
    FLogica->CONTA_CREDITO = edtContaCredito->Codigo();
}

void TFrmBaixaTitulo::ConfigurarDestino(int AIndice)
{
    // The widgets are read first so the logic's ConfigurarDestino works on what the user typed,
    // not on values from the last Exibir.
    LerCampos();
    FLogica->ConfigurarDestino(AIndice);
    gbDestino->setEnabled(FContaSempreHabilitada || AIndice == 1);
    // Moving off index 1 empties the account unless the configuration keeps the group always
    // enabled.
    if (!FContaSempreHabilitada && AIndice != 1)
        edtContaCredito->DefinirCodigo(QString());
}

bool TFrmBaixaTitulo::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    const bool campoDeValor = AObjeto == edtDesconto || AObjeto == edtJuros || AObjeto == edtMulta ||
                              AObjeto == edtCartorio || AObjeto == edtOutrasDespesas;
    // Only leaving one of the five editable rate or charge fields, with the panel enabled,
    // recomputes. Exibir then rewrites every field, including the one just left.
    if (campoDeValor && AEvento->type() == QEvent::FocusOut && pnlDados->isEnabled()) {
        LerCampos();
        FLogica->AtualizarValoresBaixa();
        Exibir();
    }
    // The filter never consumes the event; focus handling goes on as usual.
    return QDialog::eventFilter(AObjeto, AEvento);
}

// Maps the field the logic named to its widget. For the two search fields, focus goes to their
// inner code box, and Nenhum leaves focus where it was.
void TFrmBaixaTitulo::Focar(TCampoBaixa ACampo)
{
    switch (ACampo) {
    case TCampoBaixa::DataPagamento:
        edtDataPagto->setFocus();
        break;
    case TCampoBaixa::ValorPago:
        edtValorPago->setFocus();
        break;
    case TCampoBaixa::ContaCorrente:
        edtContaCredito->CaixaCodigo()->setFocus();
        break;
    case TCampoBaixa::Desconto:
        edtDesconto->setFocus();
        break;
    case TCampoBaixa::Juros:
        edtJuros->setFocus();
        break;
    case TCampoBaixa::Multa:
        edtMulta->setFocus();
        break;
    case TCampoBaixa::Cartorio:
        edtCartorio->setFocus();
        break;
    case TCampoBaixa::Boleto:
        edtOutrasDespesas->setFocus();
        break;
    case TCampoBaixa::PlanoConta:
        edtPlanoConta->CaixaCodigo()->setFocus();
        break;
    case TCampoBaixa::Nenhum:
        break;
    }
}

void TFrmBaixaTitulo::btnBaixarClick()
{
    LerCampos();
    // F4 typed in a rate or charge leaves no field: the amounts are computed and shown before any
    // question, so what is confirmed and stored is what the window shows.
    FLogica->AtualizarValoresBaixa();
    Exibir();
    TCampoBaixa foco = TCampoBaixa::Nenhum;
    // On refusal the logic sets foco to the field to correct, or leaves it Nenhum.
    if (FLogica->Baixar(foco)) {
        // The title is refreshed from the logic before the dialog closes with accept.
        setWindowTitle(FLogica->Titulo());
        accept();
        return;
    }
    // Refused over a title changed elsewhere: shown as it stands now, F4 settles that one.
    if (FLogica->Relido()) {
        Exibir();
        // The reread value may differ from what was shown, so focus goes to the amount paid.
        edtValorPago->setFocus();
        return;
    }
    Focar(foco);
}

void TFrmBaixaTitulo::btnEstornarClick()
{
    // A refused reversal leaves the dialog open, in reversal mode.
    if (FLogica->Estornar()) {
        setWindowTitle(FLogica->Titulo());
        accept();
    }
}

void TFrmBaixaTitulo::btnCancelarClick()
{
    // Like Sair it closes with reject, but the document box is emptied first. It is reachable only
    // in the settlement and reversal modes.
    edtDocumento->clear();
    reject();
}
