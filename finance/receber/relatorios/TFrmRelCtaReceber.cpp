/*
 * Builds the receivables-report window in code and passes the user's choices to the logic object
 * FLogica, which does the printing. The constructor lays out the period with the order and
 * credit-restriction choices, the report-kind choice and the buttons. It also lays out six filter
 * groups in a two-column grid, each an "all" check box with a code edit that has an F8 search.
 * FormCreate then loads the default dates and the two report kinds. On "&Imprimir...", LerCampos
 * copies every widget into FLogica, and then FLogica.Imprimir is called with the window's print
 * right.
 */
#include "finance/receber/relatorios/TFrmRelCtaReceber.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TSessaoEmpresa.h"
#include "core/TdmConexao.h"
#include "finance/banco/TContasBancarias.h"

namespace {

// Each F8 search lists the name column, searched by "contains", and the code column. It is ordered
// by the name and hands back the code column.
TConfigPesquisa pesquisa(const QString& ASql, const QString& ANome, const QString& ALegenda, const QString& ACodigo)
{
    TConfigPesquisa p;
    p.Sql = ASql;
    p.Ordem = ANome;
    p.Campos = {{ANome, ALegenda, TTipoBusca::tbContem, true, QString(), 300},
                {ACodigo, QStringLiteral("Código")}};
    p.CampoRetorno = ACodigo;
    return p;
}

} // namespace

TFrmRelCtaReceber::TFrmRelCtaReceber(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmRelCtaReceber"));
    setWindowTitle(QStringLiteral("Relatório de Contas a Receber"));
    auto* layout = new QVBoxLayout(this);

    auto* periodo = new QGroupBox(QStringLiteral("Período"), this);
    auto* linhaPeriodo = new QHBoxLayout(periodo);
    // Each date edit shows day/month/year with a calendar pop-up and takes the object name it is
    // given.
    const auto data = [&](const char* ANome) {
        auto* d = new QDateEdit(periodo);
        d->setObjectName(QString::fromLatin1(ANome));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        return d;
    };
    dtpDataIni = data("dtpDataIni");
    dtpDataFim = data("dtpDataFim");
    linhaPeriodo->addWidget(new QLabel(QStringLiteral("De"), periodo));
    linhaPeriodo->addWidget(dtpDataIni);
    linhaPeriodo->addWidget(new QLabel(QStringLiteral("Até"), periodo));
    linhaPeriodo->addWidget(dtpDataFim);
    linhaPeriodo->addWidget(new QLabel(QStringLiteral("Ordem:"), periodo));
    cbOrdem = new QComboBox(periodo);
    cbOrdem->setObjectName(QStringLiteral("cbOrdem"));
    // The item order matters: LerCampos stores the index in intAgruparIndex, with 0 for due date,
    // 1 for issue and 2 for payment.
    cbOrdem->addItems({QStringLiteral("Vencimento"), QStringLiteral("Emissão"), QStringLiteral("Pagamento")});
    linhaPeriodo->addWidget(cbOrdem);
    linhaPeriodo->addWidget(new QLabel(QStringLiteral("Restrições de Crédito:"), periodo));
    cbRestricao = new QComboBox(periodo);
    cbRestricao->setObjectName(QStringLiteral("cbRestricao"));
    // LerCampos stores this index as RestricaoIndex, and RestricaoCreditoReceber turns 1 into SIM
    // and 2 into NAO.
    cbRestricao->addItems({QStringLiteral("Todos"), QStringLiteral("Bloqueados"), QStringLiteral("Não Bloqueado")});
    linhaPeriodo->addWidget(cbRestricao);
    layout->addWidget(periodo);

    auto* grade = new QGridLayout();
    // posicao counts the filters added so far. filtro places filter n at row n / 2, column n % 2;
    // for example, the fifth (n = 4) goes to row 2, column 0.
    int posicao = 0;
    // The new check box and edit come back through the two pointer references, which is how
    // members such as chkClientes and edtCliente get set.
    const auto filtro = [&](const QString& ATitulo, const QString& ATodos, const char* ANomeCaixa,
                            const char* ANomeEdit, const QString& ABusca, const QString& ANome,
                            const TConfigPesquisa& APesquisa, QCheckBox*& ACaixa, TEditCodigoPesquisa*& AEdit) {
        auto* grupo = new QGroupBox(ATitulo, this);
        auto* l = new QHBoxLayout(grupo);
        ACaixa = new QCheckBox(ATodos, grupo);
        ACaixa->setObjectName(QString::fromLatin1(ANomeCaixa));
        AEdit = new TEditCodigoPesquisa(ConexaoDoPrograma(), grupo);
        AEdit->setObjectName(QString::fromLatin1(ANomeEdit));
        AEdit->DefinirBusca(ABusca, ANome);
        AEdit->DefinirPesquisa(APesquisa);
        l->addWidget(ACaixa);
        l->addWidget(AEdit, 1);
        // Each filter starts with "all" checked and its edit disabled, matching the logic's
        // defaults where every boolChk field is true.
        ACaixa->setChecked(true);
        AEdit->setEnabled(false);
        // The lambda keeps its own copy of the pointer, so it does not rely on the reference
        // parameter after filtro has returned.
        TEditCodigoPesquisa* edit = AEdit;
        // Unchecking "all" enables the edit and puts the focus in its code box. Checking it again
        // only disables the edit and keeps whatever code it held.
        connect(ACaixa, &QCheckBox::toggled, this, [edit](bool ATodosMarcado) {
            edit->setEnabled(!ATodosMarcado);
            if (!ATodosMarcado)
                edit->CaixaCodigo()->setFocus();
        });
        grade->addWidget(grupo, posicao / 2, posicao % 2);
        ++posicao;
    };
    filtro(QStringLiteral("Seleção de Representantes"), QStringLiteral("Todos os Representantes"), "chkRepresentantes",
           "edtVendedor", QStringLiteral("SELECT * FROM CAD_COLABORADOR WHERE CODIGO = :CODIGO"), QStringLiteral("NOME"),
           pesquisa(QStringLiteral("SELECT CODIGO, NOME FROM CAD_COLABORADOR"), QStringLiteral("NOME"),
                    QStringLiteral("Nome"), QStringLiteral("CODIGO")),
           chkRepresentantes, edtVendedor);
    filtro(QStringLiteral("Seleção de &Cliente"), QStringLiteral("Todos os Clientes"), "chkClientes", "edtCliente",
           QStringLiteral("SELECT * FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"), QStringLiteral("NOME"),
           pesquisa(QStringLiteral("SELECT CODIGO, NOME FROM CAD_CLIENTES"), QStringLiteral("NOME"),
                    QStringLiteral("Nome"), QStringLiteral("CODIGO")),
           chkClientes, edtCliente);
    filtro(QStringLiteral("Forma de Pagamento"), QStringLiteral("Todos"), "chkFormaPagto", "edtFormaPagto",
           QStringLiteral("SELECT * FROM CAD_FORMAPAGTO WHERE CODIGO = :CODIGO"), QStringLiteral("NOME"),
           pesquisa(QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO"), QStringLiteral("NOME"),
                    QStringLiteral("Nome"), QStringLiteral("CODIGO")),
           chkFormaPagto, edtFormaPagto);
    filtro(QStringLiteral("Carteira de Cobrança"), QStringLiteral("Todos"), "chkCarteira", "edtCarteira",
           QStringLiteral("SELECT * FROM CAD_CARTEIRA WHERE CODIGO = :CODIGO"), QStringLiteral("DESCRICAO"),
           pesquisa(QStringLiteral("SELECT CODIGO, DESCRICAO FROM CAD_CARTEIRA"), QStringLiteral("DESCRICAO"),
                    QStringLiteral("Descrição"), QStringLiteral("CODIGO")),
           chkCarteira, edtCarteira);
    // The cash-account table has ID rather than CODIGO. Its lookup therefore aliases ID AS CODIGO,
    // while its F8 search returns ID directly.
    filtro(QStringLiteral("Conta Caixa"), QStringLiteral("Todos"), "chkContaCaixa", "edtContaCaixa",
           QStringLiteral("SELECT ID AS CODIGO, STATUS FROM CAIXA WHERE ID = :CODIGO"), QStringLiteral("STATUS"),
           pesquisa(QStringLiteral("SELECT ID, STATUS FROM CAIXA"), QStringLiteral("STATUS"), QStringLiteral("Status"),
                    QStringLiteral("ID")),
           chkContaCaixa, edtContaCaixa);
    // The bank-account filter gets an empty lookup and search here, and ContasBancarias sets them
    // right after. With no session company, 0 is passed as the company.
    filtro(QStringLiteral("Conta Corrente [creditada nas baixas]"), QStringLiteral("Todas"), "chkContaBancaria",
           "edtContaBancaria", QString(), QString(), TConfigPesquisa(), chkContaBancaria, edtContaBancaria);
    // The statement reads the session company's titles: its accounts are the ones offered.
    ContasBancarias::PesquisarContasDaEmpresa(*edtContaBancaria,
                                              SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0);
    layout->addLayout(grade);

    auto* tipo = new QGroupBox(QStringLiteral("&Tipo de Relatório"), this);
    auto* linhaTipo = new QHBoxLayout(tipo);
    // The kind choice is left empty here; FormCreate fills it.
    rgTipoRelatorio = new QComboBox(tipo);
    rgTipoRelatorio->setObjectName(QStringLiteral("rgTipoRelatorio"));
    linhaTipo->addWidget(rgTipoRelatorio);
    layout->addWidget(tipo);

    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir..."), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnSair = new QPushButton(QStringLiteral("Sai&r"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    // autoDefault is off on both buttons, so neither becomes the button that Enter presses.
    for (QPushButton* b : {btnImprimir, btnSair}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    connect(btnImprimir, &QPushButton::clicked, this, &TFrmRelCtaReceber::btnImprimirClick);
    // Esc is the base window's way out.
    connect(btnSair, &QPushButton::clicked, this, &TFrmRelCtaReceber::actSairExecute);
}

void TFrmRelCtaReceber::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfConsulta, objectName());
    // The dates start at the logic's defaults, 90 days before and after today, so the window shows
    // the period the logic would print.
    dtpDataIni->setDate(FLogica.dtDataIni);
    dtpDataFim->setDate(FLogica.dtDataFim);
    // The two kinds replace whatever the choice held.
    rgTipoRelatorio->clear();
    // Index 0 is the statement and 1 the open titles, the order FLogica.Imprimir relies on
    // (TipoRelatorio == 0 gives the statement).
    rgTipoRelatorio->addItems({QStringLiteral("&Extrato de Contas a Receber"), QStringLiteral("Contas a &Receber")});
    rgTipoRelatorio->setCurrentIndex(0);
}

// Copies every widget into FLogica, including the codes of filters left on "all". The SQL skips a
// code whenever its box is checked.
void TFrmRelCtaReceber::LerCampos()
{
    FLogica.dtDataIni = dtpDataIni->date();
    FLogica.dtDataFim = dtpDataFim->date();
    // This one index picks both the date column filtered on and the ORDER BY.
    FLogica.intAgruparIndex = cbOrdem->currentIndex();
    FLogica.RestricaoIndex = cbRestricao->currentIndex();
    FLogica.strVendedor = edtVendedor->Codigo();
    FLogica.strCliente = edtCliente->Codigo();
    FLogica.strFormaPagamento = edtFormaPagto->Codigo();
    FLogica.strCarteira = edtCarteira->Codigo();
    FLogica.strContaCaixa = edtContaCaixa->Codigo();
    FLogica.strContaCorrente = edtContaBancaria->Codigo();
    FLogica.boolChkRepres = chkRepresentantes->isChecked();
    FLogica.boolChkClientes = chkClientes->isChecked();
    FLogica.boolChkFormaPagto = chkFormaPagto->isChecked();
    FLogica.boolChkCarteira = chkCarteira->isChecked();
    FLogica.boolChkContaCaixa = chkContaCaixa->isChecked();
    FLogica.boolChkContaBancaria = chkContaBancaria->isChecked();
    FLogica.TipoRelatorio = rgTipoRelatorio->currentIndex();
}

void TFrmRelCtaReceber::btnImprimirClick()
{
    // LerCampos must run first, because Imprimir reads only FLogica's fields and never the
    // widgets.
    LerCampos();
    // The print right comes from PodeImprimir. Without it, FLogica shows the refusal message and
    // prints nothing.
    FLogica.Imprimir(PodeImprimir());
}
