/*
 * Implements the close-register dialog: the widgets and layout are built here, while the figures
 * and decisions live in FLogica. Executar checks the fcFinCaixa permission, builds the window,
 * runs FormCreate and shows it modally. FormCreate lets FLogica pick the shift, then locks the
 * choice to it. The first non-spontaneous show clears everything. Each button and edit copies
 * widget text into FLogica's fields, calls one of its methods, then redraws from its fields and
 * moves focus where CampoEmFoco points.
 */
#include "pos/caixa/TFrmFechamentoCaixa.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/money/Format.h"
#include "pos/caixa/ComponentesCaixa.h"

namespace {

QString Texto(Currency v)
{
    // Always two decimals with thousands grouping, using whatever separators Format applies.
    return FormatFloat(u"#,##0.00", v);
}

} // namespace

TFrmFechamentoCaixa::TFrmFechamentoCaixa(TdmConexao& ADm, QWidget* AOwner) : TfrmUniversal(AOwner), FLogica(ADm)
{
    using namespace ComponentesCaixa;
    setObjectName(QStringLiteral("FrmFechamentoCaixa"));
    setWindowTitle(QStringLiteral("Fechamento de Caixa"));

    cmbCaixa = new QComboBox(this);
    cmbCaixa->setObjectName(QStringLiteral("cmbCaixa"));
    cmbCaixa->setMinimumWidth(360);
    dtpDataFechamento = new QDateEdit(this);
    dtpDataFechamento->setObjectName(QStringLiteral("dtpDataFechamento"));
    dtpDataFechamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Every figure box is read-only and takes no focus. The typed balance is the only money field
    // the operator edits, and it gets the keypad comma filter.
    edtIdCaixa = CampoLeitura(this, QStringLiteral("edtIdCaixa"));
    edtOperador = CampoLeitura(this, QStringLiteral("edtOperador"));
    edtDinheiro = CampoLeitura(this, QStringLiteral("edtDinheiro"), true);
    edtCheques = CampoLeitura(this, QStringLiteral("edtCheques"), true);
    edtCartaoDebito = CampoLeitura(this, QStringLiteral("edtCartaoDebito"), true);
    edtCartaoCredito = CampoLeitura(this, QStringLiteral("edtCartaoCredito"), true);
    edtPIX = CampoLeitura(this, QStringLiteral("edtPIX"), true);
    edtOutros = CampoLeitura(this, QStringLiteral("edtOutros"), true);
    edtSaldoInicial = CampoLeitura(this, QStringLiteral("edtSaldoInicial"), true);
    edtTotalEntradas = CampoLeitura(this, QStringLiteral("edtTotalEntradas"), true);
    edtTotalSaidas = CampoLeitura(this, QStringLiteral("edtTotalSaidas"), true);
    edtSaldoCalculado = CampoLeitura(this, QStringLiteral("edtSaldoCalculado"), true);
    edtSaldoInformado = CampoValor(this, QStringLiteral("edtSaldoInformado"));
    edtDiferenca = CampoLeitura(this, QStringLiteral("edtDiferenca"), true);
    mmoJustificativa = new QPlainTextEdit(this);
    mmoJustificativa->setObjectName(QStringLiteral("mmoJustificativa"));
    mmoObsFechamento = new QPlainTextEdit(this);
    mmoObsFechamento->setObjectName(QStringLiteral("mmoObsFechamento"));
    for (QPlainTextEdit* m : {mmoJustificativa, mmoObsFechamento}) {
        // Tab leaves a memo instead of typing a tab character, so the tab order below keeps
        // working.
        m->setTabChangesFocus(true);
        m->setFixedHeight(50);
    }
    btnCarregarDados = Botao(this, QStringLiteral("btnCarregarDados"), QStringLiteral("Carregar Dados"));
    btnFecharCaixa = Botao(this, QStringLiteral("btnFecharCaixa"), QStringLiteral("Fechar Caixa"));
    btnCancelar = Botao(this, QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"));
    btnFechar = Botao(this, QStringLiteral("btnFechar"), QStringLiteral("Fechar"));

    auto* topo = new QFormLayout;
    topo->addRow(QStringLiteral("Caixa:"), cmbCaixa);
    topo->addRow(QStringLiteral("Data de Fechamento:"), dtpDataFechamento);
    topo->addRow(QStringLiteral("Nº Caixa:"), edtIdCaixa);
    topo->addRow(QStringLiteral("Operador(a):"), edtOperador);

    auto* especies = new QGroupBox(QStringLiteral("Valores por Espécie"), this);
    auto* formEspecies = new QFormLayout(especies);
    formEspecies->addRow(QStringLiteral("Dinheiro"), edtDinheiro);
    formEspecies->addRow(QStringLiteral("Cheques"), edtCheques);
    formEspecies->addRow(QStringLiteral("Cartão Débito"), edtCartaoDebito);
    formEspecies->addRow(QStringLiteral("Cartão Crédito"), edtCartaoCredito);
    formEspecies->addRow(QStringLiteral("PIX"), edtPIX);
    formEspecies->addRow(QStringLiteral("Outros"), edtOutros);
    auto* resumo = new QGroupBox(QStringLiteral("Resumo"), this);
    auto* formResumo = new QFormLayout(resumo);
    formResumo->addRow(QStringLiteral("Saldo Inicial"), edtSaldoInicial);
    formResumo->addRow(QStringLiteral("Total Entradas"), edtTotalEntradas);
    formResumo->addRow(QStringLiteral("Total Saídas"), edtTotalSaidas);
    formResumo->addRow(QStringLiteral("Saldo Calculado"), edtSaldoCalculado);
    formResumo->addRow(QStringLiteral("Saldo Informado"), edtSaldoInformado);
    formResumo->addRow(QStringLiteral("Diferença"), edtDiferenca);
    auto* valores = new QHBoxLayout;
    valores->addWidget(especies);
    valores->addWidget(resumo);

    auto* memos = new QFormLayout;
    memos->addRow(QStringLiteral("Justificativa da Diferença:"), mmoJustificativa);
    memos->addRow(QStringLiteral("Observações:"), mmoObsFechamento);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnCarregarDados);
    botoes->addStretch();
    botoes->addWidget(btnFecharCaixa);
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addLayout(valores);
    layout->addLayout(memos);
    layout->addLayout(botoes);

    // The chain runs from the load button through the typed balance, both memos and the buttons,
    // skipping the read-only boxes, which take no focus.
    setTabOrder(btnCarregarDados, edtSaldoInformado);
    setTabOrder(edtSaldoInformado, mmoJustificativa);
    setTabOrder(mmoJustificativa, mmoObsFechamento);
    setTabOrder(mmoObsFechamento, btnFecharCaixa);
    setTabOrder(btnFecharCaixa, btnCancelar);
    setTabOrder(btnCancelar, btnFechar);

    connect(btnCarregarDados, &QPushButton::clicked, this, &TFrmFechamentoCaixa::CarregarDadosClick);
    connect(btnFecharCaixa, &QPushButton::clicked, this, &TFrmFechamentoCaixa::FecharCaixaClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmFechamentoCaixa::CancelarClick);
    connect(btnFechar, &QPushButton::clicked, this, &TFrmFechamentoCaixa::reject);
    // The difference is redrawn as soon as the typed balance is left. An error in parsing or
    // computing goes to TratarErro instead of escaping the slot.
    connect(edtSaldoInformado, &QLineEdit::editingFinished, this, [this] {
        try {
            FLogica.SaldoInformadoTexto = edtSaldoInformado->text();
            FLogica.CalcularDiferenca();
            MostrarDiferenca();
        } catch (const std::exception& e) {
            TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao calcular diferença"));
        }
    });
}

void TFrmFechamentoCaixa::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfProcesso, QStringLiteral("fcFinCaixa"));
    // AoCriar must run before the date and the shift fields are read from FLogica.
    FLogica.AoCriar();
    dtpDataFechamento->setDate(FLogica.DataFechamento);
    // With a shift found, the combo holds only that shift, and neither it nor the date can be
    // changed. Otherwise the combo stays empty and enabled.
    if (FLogica.FIdCaixa > 0) {
        cmbCaixa->addItem(FLogica.DadosCaixa);
        cmbCaixa->setCurrentIndex(0);
        cmbCaixa->setEnabled(false);
        dtpDataFechamento->setEnabled(false);
        edtIdCaixa->setText(QString::number(FLogica.FIdCaixa));
        edtOperador->setText(FLogica.NomeOperador);
    }
}

bool TFrmFechamentoCaixa::Executar(QWidget* AOwner)
{
    // Without VISUALIZAR on fcFinCaixa the window is never built and the call returns false.
    if (!TfrmUniversal::TemPermissaoCodigo(QStringLiteral("fcFinCaixa"), QStringLiteral("VISUALIZAR"))) {
        TSistemaMensagens::Erro(QStringLiteral("Você não tem permissão para acessar este formulário."));
        return false;
    }
    TFrmFechamentoCaixa janela(*dmConexao, AOwner);
    // Lives on this frame for one modal run: closing must not free it.
    janela.setAttribute(Qt::WA_DeleteOnClose, false);
    janela.FormCreate();
    // True only when FecharCaixaClick accepted, that is, when FLogica.FecharCaixa succeeded.
    return janela.exec() == QDialog::Accepted;
}

void TFrmFechamentoCaixa::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // FExibido makes the reset run on the first show only. Spontaneous shows come from the window
    // system, such as a restore, and never trigger it.
    if (FExibido || AEvento->spontaneous())
        return;
    FExibido = true;
    try {
        FLogica.LimparCampos();
        MostrarValores();
        mmoJustificativa->clear();
        mmoObsFechamento->clear();
        btnCarregarDados->setFocus();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao exibir formulário"));
    }
}

void TFrmFechamentoCaixa::MostrarValores()
{
    edtDinheiro->setText(Texto(FLogica.Dinheiro));
    edtCheques->setText(Texto(FLogica.Cheques));
    edtCartaoDebito->setText(Texto(FLogica.CartaoDebito));
    edtCartaoCredito->setText(Texto(FLogica.CartaoCredito));
    edtPIX->setText(Texto(FLogica.PIX));
    edtOutros->setText(Texto(FLogica.Outros));
    edtSaldoInicial->setText(Texto(FLogica.SaldoInicial));
    edtTotalEntradas->setText(Texto(FLogica.TotalEntradas));
    edtTotalSaidas->setText(Texto(FLogica.TotalSaidas));
    edtSaldoCalculado->setText(Texto(FLogica.SaldoCalculado));
    // The typed balance is shown as FLogica holds the text, not reformatted.
    edtSaldoInformado->setText(FLogica.SaldoInformadoTexto);
    MostrarDiferenca();
}

void TFrmFechamentoCaixa::MostrarDiferenca()
{
    edtDiferenca->setText(Texto(FLogica.Diferenca));
    // Green when the count agrees, red otherwise; bold either way.
    edtDiferenca->setStyleSheet(FLogica.Diferenca == Currency() ? QStringLiteral("color: green; font-weight: bold;")
                                                                : QStringLiteral("color: red; font-weight: bold;"));
}

void TFrmFechamentoCaixa::LerCampos()
{
    // Only the typed balance is copied on leaving its edit; the memos reach FLogica here. This
    // must run before FecharCaixa so it sees all three current texts.
    FLogica.SaldoInformadoTexto = edtSaldoInformado->text();
    FLogica.Justificativa = mmoJustificativa->toPlainText();
    FLogica.ObsFechamento = mmoObsFechamento->toPlainText();
}

void TFrmFechamentoCaixa::CarregarDadosClick()
{
    FLogica.CarregarDados();
    MostrarValores();
    if (FLogica.CampoEmFoco() == TFrmFechamentoCaixaLogica::TCampo::SaldoInformado) {
        edtSaldoInformado->setFocus();
        // Selecting all lets the first keystroke replace the old value.
        edtSaldoInformado->selectAll();
    }
}

void TFrmFechamentoCaixa::FecharCaixaClick()
{
    LerCampos();
    const bool fechou = FLogica.FecharCaixa();
    // Redrawn even on failure, since FecharCaixa may have recomputed the difference from the text
    // just read.
    MostrarDiferenca();
    if (fechou) {
        accept();
        return;
    }
    if (FLogica.CampoEmFoco() == TFrmFechamentoCaixaLogica::TCampo::Justificativa)
        mmoJustificativa->setFocus();
}

void TFrmFechamentoCaixa::CancelarClick()
{
    // Cancelar decides; when it returns false the dialog stays open.
    if (FLogica.Cancelar())
        reject();
}
