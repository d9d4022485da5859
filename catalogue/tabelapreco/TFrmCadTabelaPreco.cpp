/*
 * Edits price tables, the TPRECO rows of the session's company, through the base register's
 * QryCadastro. It also keeps two detail buffers: QryItens over TPRECO_REFERENCIAS and QryDescontos
 * over TPRECO_DESCONTOS, both reopened with the current table's CODIGO whenever the register moves
 * to another record. The run buttons call TTabelaPrecoLogica, which drives the window back through
 * Executando, Progresso and ProcessarMensagens. While its bImportando is true, the register
 * buttons, HabilitarOperacoes and the focus rule do nothing. When focus arrives in the products
 * box outside navigation, the header is posted first, so items are only worked on under a stored
 * code.
 */
#include "catalogue/tabelapreco/TFrmCadTabelaPreco.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/cadastro/TCampoData.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/cadastro/TGradeBuffer.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TEventosJanela.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/EditBuffer.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"

namespace {

// The group and subgroup look-ups, as the product register offers them.
TConfigPesquisa PesquisaGrupoTabela(const QString& ATabela)
{
    // Every row of the given table is offered, ordered by DESCRICAO, and the description column is
    // searched by its start. ATabela goes into the SQL text as it is; the constructor passes only
    // CAD_GRUPO and CAD_SUBGRUPO.
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT * FROM ") + ATabela;
    p.Ordem = QStringLiteral("DESCRICAO");
    p.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), TTipoBusca::tbComecaCom, true, QString(), 300}};
    return p;
}

// Auto-default is turned off so that focusing a run button never makes it the default button,
// which Enter would then press while the user types in the register.
QPushButton* botaoProcesso(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

// Gives the session company's number, or 0 when there is no company session. It feeds both the
// list's EMPRESA parameter and a new table's EMPRESA.
int EmpresaSessao()
{
    return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

} // namespace

TFrmCadTabelaPreco::TFrmCadTabelaPreco(QWidget* AOwner) : TfrmBaseCadastro(AOwner)
{
    setObjectName(QStringLiteral("FrmCadTabelaPreco"));
    setWindowTitle(QStringLiteral("Tabela de Preços"));
    // The session company's tables: each is built from that company's products.
    QryCadastro->setSql(
        QStringLiteral("SELECT * FROM TPRECO WHERE EMPRESA = :EMPRESA AND %1 /*where*/")
                            .arg(CondicaoBuscaTexto(QStringLiteral("NOME"), QStringLiteral("PROCURAR"))));
    QryCadastro->setBeforeOpen([](EditBuffer& ABuffer) { ABuffer.param(QStringLiteral("EMPRESA")).setInteger(EmpresaSessao()); });
    DefinirColunasGrade({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 70},
                         {QStringLiteral("NOME"), QStringLiteral("Descrição"), 360}});

    QWidget* area = AreaCadastro();
    auto* layout = new QVBoxLayout(area);
    auto* dados = new QFormLayout();
    edtCodigo = new TCampoTexto(area);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    // The code comes from the stored record only: the field is read-only and takes no focus, so
    // tabbing skips it.
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    edtCodigo->Ligar(QryCadastro, QStringLiteral("CODIGO"));
    edtData = new TCampoData(area);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setEnabled(false);
    edtData->Ligar(QryCadastro, QStringLiteral("DATA"));
    edtNome = new TCampoTexto(area);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->DefinirMaiusculas(true);
    edtNome->Ligar(QryCadastro, QStringLiteral("NOME"));
    dados->addRow(QStringLiteral("Codigo"), edtCodigo);
    dados->addRow(QStringLiteral("Data"), edtData);
    dados->addRow(QStringLiteral("Descrição"), edtNome);
    layout->addLayout(dados);

    const auto filtro = [&](QGroupBox*& ACaixa, QRadioButton*& ATodos, QRadioButton*& ASelecionar,
                            TEditCodigoPesquisa*& AEdit, const QString& ATitulo, const QString& ANome,
                            const QString& ATabela, const QString& AColuna) {
        ACaixa = new QGroupBox(ATitulo, area);
        ACaixa->setObjectName(QStringLiteral("rg") + ANome);
        auto* linha = new QHBoxLayout(ACaixa);
        ATodos = new QRadioButton(QStringLiteral("Todos"), ACaixa);
        ATodos->setObjectName(QStringLiteral("rb") + ANome + QStringLiteral("Todos"));
        ATodos->setChecked(true);
        ASelecionar = new QRadioButton(QStringLiteral("Selecionar"), ACaixa);
        ASelecionar->setObjectName(QStringLiteral("rb") + ANome + QStringLiteral("Selecionar"));
        AEdit = new TEditCodigoPesquisa(ConexaoDoPrograma(), ACaixa);
        AEdit->setObjectName(QStringLiteral("edt") + ANome);
        AEdit->DefinirBusca(QStringLiteral("SELECT * FROM %1 WHERE CODIGO=:CODIGO").arg(ATabela), QStringLiteral("DESCRICAO"));
        AEdit->DefinirPesquisa(PesquisaGrupoTabela(ATabela));
        AEdit->Ligar(QryCadastro, AColuna);
        linha->addWidget(ATodos);
        linha->addWidget(ASelecionar);
        linha->addWidget(AEdit, 1);
        layout->addWidget(ACaixa);
    };
    filtro(rgGrupo, rbGrupoTodos, rbGrupoSelecionar, edtGrupo, QStringLiteral("Grupo de Podutos"),
           QStringLiteral("Grupo"), QStringLiteral("CAD_GRUPO"), QStringLiteral("GRUPO"));
    filtro(rgSubGrupo, rbSubGrupoTodos, rbSubGrupoSelecionar, edtSubGrupo, QStringLiteral("Sub-Grupo de Podutos"),
           QStringLiteral("SubGrupo"), QStringLiteral("CAD_SUBGRUPO"), QStringLiteral("SUBGRUPO"));

    auto* reajuste = new QGroupBox(QStringLiteral("Reajuste de Preço"), area);
    reajuste->setObjectName(QStringLiteral("gbReajuste"));
    auto* lr = new QHBoxLayout(reajuste);
    rgAjusteTipo = new TCampoOpcoes(QString(), reajuste);
    rgAjusteTipo->setObjectName(QStringLiteral("rgAjusteTipo"));
    rgAjusteTipo->DefinirColunas(3);
    // PrecoTabela compares against the stored words ACRECIMO and DESCONTO; only those two change a
    // price, with AJUSTE_VALOR as the percentage. NAO leaves the product's price as it is.
    rgAjusteTipo->AdicionarItem(QStringLiteral("Não"), QStringLiteral("NAO"));
    rgAjusteTipo->AdicionarItem(QStringLiteral("Acréscimo"), QStringLiteral("ACRECIMO"));
    rgAjusteTipo->AdicionarItem(QStringLiteral("Desconto"), QStringLiteral("DESCONTO"));
    rgAjusteTipo->Ligar(QryCadastro, QStringLiteral("AJUSTE_TIPO"));
    edtAjusteValor = new TCampoNumero(reajuste);
    edtAjusteValor->setObjectName(QStringLiteral("edtAjusteValor"));
    edtAjusteValor->Ligar(QryCadastro, QStringLiteral("AJUSTE_VALOR"));
    lr->addWidget(rgAjusteTipo, 1);
    lr->addWidget(new QLabel(QStringLiteral("Percentual %"), reajuste));
    lr->addWidget(edtAjusteValor);
    layout->addWidget(reajuste);
    rgAtivo = new TCampoOpcoes(QStringLiteral("Ativo"), area);
    rgAtivo->setObjectName(QStringLiteral("rgAtivo"));
    rgAtivo->DefinirColunas(2);
    rgAtivo->AdicionarItem(QStringLiteral("Sim"), QStringLiteral("SIM"));
    rgAtivo->AdicionarItem(QStringLiteral("Não"), QStringLiteral("NAO"));
    rgAtivo->Ligar(QryCadastro, QStringLiteral("ATIVO"));
    layout->addWidget(rgAtivo);

    gbProdutos = new QGroupBox(QStringLiteral("Produtos da Tabela de Preço"), area);
    gbProdutos->setObjectName(QStringLiteral("gbProdutos"));
    auto* lp = new QVBoxLayout(gbProdutos);
    auto* operacoes = new QHBoxLayout();
    btnGerarTabela = botaoProcesso(QStringLiteral("btnGerarTabela"), QStringLiteral("Gerar Tabela"), gbProdutos);
    btnRecalcular = botaoProcesso(QStringLiteral("btnRecalcular"), QStringLiteral("Recalcular Preço"), gbProdutos);
    btnExcluirTudo = botaoProcesso(QStringLiteral("btnExcluirTudo"), QStringLiteral("Excluir Tudo"), gbProdutos);
    btnCancelarProcesso = botaoProcesso(QStringLiteral("btnCancelarProcesso"), QStringLiteral("Cancelar Processo"), gbProdutos);
    btnCancelarProcesso->setVisible(false);
    for (QPushButton* b : {btnGerarTabela, btnRecalcular, btnExcluirTudo, btnCancelarProcesso})
        operacoes->addWidget(b);
    pbProgresso = new QProgressBar(gbProdutos);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setValue(0);
    operacoes->addWidget(pbProgresso, 1);
    lp->addLayout(operacoes);
    grdItens = new QTableView(gbProdutos);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setMinimumHeight(220);
    lp->addWidget(grdItens, 1);
    layout->addWidget(gbProdutos, 1);

    // Holds the current table's items, ordered by reference and written back to TPRECO_REFERENCIAS
    // by ID. Before a post, CODIGO is stamped from the header and the current time goes into
    // DTPRECOALTERADO. A row edited in the grid therefore always belongs to the shown table and
    // records when it changed.
    QryItens = new EditBuffer(ConexaoDoPrograma(), this);
    QryItens->setSql(QStringLiteral("SELECT * FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO ORDER BY REFERENCIA"));
    QryItens->setTable(QStringLiteral("TPRECO_REFERENCIAS"), QStringLiteral("ID"));
    QryItens->setBeforePost([this](EditBuffer& b) {
        b.setValue(QStringLiteral("CODIGO"), QryCadastro->field(QStringLiteral("CODIGO")).asInteger());
        b.setValue(QStringLiteral("DTPRECOALTERADO"), Clock::now());
    });
    // The discounts get no grid here. They are opened, posted and cancelled together with the
    // items, and they also take CODIGO from the header when posted.
    QryDescontos = new EditBuffer(ConexaoDoPrograma(), this);
    QryDescontos->setSql(QStringLiteral("SELECT * FROM TPRECO_DESCONTOS WHERE CODIGO = :CODIGO"
                                        " ORDER BY QTDE1_PARAM, QTDE2_PARAM, DESCONTO"));
    QryDescontos->setTable(QStringLiteral("TPRECO_DESCONTOS"), QStringLiteral("ID"));
    QryDescontos->setBeforePost([this](EditBuffer& b) {
        b.setValue(QStringLiteral("CODIGO"), QryCadastro->field(QStringLiteral("CODIGO")).asInteger());
    });
    auto* grade = new TGradeBuffer(grdItens, QryItens);
    grade->DefinirColunas({{QStringLiteral("REFERENCIA"), QStringLiteral("Referencia"), 120},
                           {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360},
                           {QStringLiteral("PRC_VENDA"), QStringLiteral("Preço de Venda"), 110}});
    connect(QryItens, &EditBuffer::opened, this, [this] { TUtilitarios::FormataCampo(&QryItens->model()); });
    connect(QryItens, &EditBuffer::currentChanged, this, [this] { HabilitarOperacoes(); });
    connect(QryCadastro, &EditBuffer::currentChanged, this, [this] { AbrirDetalhes(); });

    // Created after QryItens exists, because the logic keeps references to the header buffer, the
    // items buffer and this window as its ITabelaPrecoJanela.
    FProcessos = std::make_unique<TTabelaPrecoLogica>(ConexaoDoPrograma(), *QryCadastro, *QryItens, *this);
    connect(btnGerarTabela, &QPushButton::clicked, this, [this] {
        // The Selecionar states are read at the moment of the click and passed on; they are not
        // stored with the table.
        FProcessos->GerarTabela(rbGrupoSelecionar->isChecked(), rbSubGrupoSelecionar->isChecked());
    });
    connect(btnRecalcular, &QPushButton::clicked, this, [this] { FProcessos->RecalcularPreco(); });
    connect(btnExcluirTudo, &QPushButton::clicked, this, [this] { FProcessos->ExcluirTudo(); });
    // This click is handled while a run's loop is inside ProcessarMensagens. CancelarProcesso sets
    // the stop flag, which the loop checks right after that call returns.
    connect(btnCancelarProcesso, &QPushButton::clicked, this, [this] {
        FProcessos->CancelarProcesso();
        TEventosJanela::Processar();
    });
    grdItens->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TFrmCadTabelaPreco::FocoMudou);
}

TFrmCadTabelaPreco::~TFrmCadTabelaPreco()
{
    // Disconnected here so that a focus change while the window is being torn down no longer
    // reaches FocoMudou and its widgets.
    disconnect(qApp, &QApplication::focusChanged, this, &TFrmCadTabelaPreco::FocoMudou);
}

void TFrmCadTabelaPreco::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("TPRECO");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

void TFrmCadTabelaPreco::QryCadastroNewRecord()
{
    // A new table starts under the session company, dated today, with no adjustment and marked
    // active. The company matches the list's EMPRESA filter, so the saved table appears in the
    // list.
    QryCadastro->setValue(QStringLiteral("EMPRESA"), EmpresaSessao());
    QryCadastro->setValue(QStringLiteral("DATA"), Clock::today());
    QryCadastro->setValue(QStringLiteral("AJUSTE_TIPO"), QStringLiteral("NAO"));
    QryCadastro->setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
}

void TFrmCadTabelaPreco::AbrirDetalhes()
{
    // While a record is being inserted, or when there is none, the detail lists are opened with
    // CODIGO 0 instead of a code that is not yet stored.
    const int codigo = QryCadastro->state() == EditBuffer::State::Insert || !QryCadastro->hasCurrent()
                           ? 0
                           : QryCadastro->field(QStringLiteral("CODIGO")).asInteger();
    nTabelaPreco = codigo;
    // A failure opening either list is reported, and the buttons are still recomputed from
    // whatever is open.
    try {
        for (EditBuffer* b : {QryItens, QryDescontos}) {
            b->param(QStringLiteral("CODIGO")).setInteger(codigo);
            b->open();
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Itens da tabela de preços"));
    }
    HabilitarOperacoes();
}

void TFrmCadTabelaPreco::HabilitarOperacoes()
{
    // During a run, Executando owns the buttons; recomputing them here would enable actions the
    // run has disabled.
    if (FProcessos && FProcessos->bImportando())
        return;
    // Gerar Tabela needs a table, either already in the list or being typed, since GerarTabela
    // posts a pending header before it starts.
    btnGerarTabela->setEnabled(!QryCadastro->isEmpty() || QryCadastro->isEditing());
    // Recalcular and Excluir Tudo are enabled only while at least one item is loaded.
    const bool itens = QryItens->isOpen() && !QryItens->isEmpty();
    btnRecalcular->setEnabled(itens);
    btnExcluirTudo->setEnabled(itens);
}

void TFrmCadTabelaPreco::btnSalvarClick()
{
    if (FProcessos->bImportando())
        return;
    // The header is saved first, because the before-post steps of the items and discounts read its
    // CODIGO.
    TfrmBaseCadastro::btnSalvarClick();
    for (EditBuffer* b : {QryItens, QryDescontos})
        if (b->isEditing())
            b->post();
}

void TFrmCadTabelaPreco::btnCancelarClick()
{
    if (FProcessos->bImportando())
        return;
    TfrmBaseCadastro::btnCancelarClick();
    for (EditBuffer* b : {QryItens, QryDescontos})
        b->cancel();
}

void TFrmCadTabelaPreco::btnEditarClick()
{
    if (FProcessos->bImportando())
        return;
    nTabelaPreco = QryCadastro->field(QStringLiteral("CODIGO")).asInteger();
    TfrmBaseCadastro::btnEditarClick();
}

void TFrmCadTabelaPreco::btnNovoClick()
{
    // New, delete and exit are ignored during a run, just as save, cancel and edit are above.
    if (!FProcessos->bImportando())
        TfrmBaseCadastro::btnNovoClick();
}

void TFrmCadTabelaPreco::btnExcluirClick()
{
    if (!FProcessos->bImportando())
        TfrmBaseCadastro::btnExcluirClick();
}

void TFrmCadTabelaPreco::btnSairClick()
{
    if (!FProcessos->bImportando())
        TfrmBaseCadastro::btnSairClick();
}

// Refuses entry while the description is blank and sends focus back to it. Otherwise a pending
// header is posted and the detail lists are reopened under its code; a failing post is reported
// and also refuses. Example: a new table typed as ATACADO is posted when the user clicks into the
// items, gets its CODIGO, and QryItens reopens filtered by it.
bool TFrmCadTabelaPreco::EntrarProdutos()
{
    if (QryCadastro->field(QStringLiteral("NOME")).asString().trimmed().isEmpty()) {
        ExibirMensagem(QStringLiteral("O Campo descrição não pode ser fazio."), QStringLiteral("AVISO"));
        edtNome->setFocus();
        return false;
    }
    if (QryCadastro->isEditing()) {
        try {
            QryCadastro->post();
        } catch (const std::exception& e) {
            TSistemaMensagens::TratarErro(e, QStringLiteral("Tabela de Preços"));
            edtNome->setFocus();
            return false;
        }
        AbrirDetalhes();
    }
    return true;
}

void TFrmCadTabelaPreco::FocoMudou(QWidget* AAntigo, QWidget* ANovo)
{
    // Acts only when focus arrives inside the products box from outside it. Moving between widgets
    // of the box, leaving it, or focus going nowhere is ignored.
    if (!ANovo || !gbProdutos->isAncestorOf(ANovo) || (AAntigo && gbProdutos->isAncestorOf(AAntigo)))
        return;
    // In navigation there is nothing pending to post, and during a run entering the box is left
    // alone.
    if (EstadoAtual() == TEstadoFormulario::efNavegacao || FProcessos->bImportando())
        return;
    EntrarProdutos();
}

void TFrmCadTabelaPreco::LocalizarReferencia()
{
    if (FProcessos->bImportando() || !QryItens->isOpen())
        return;
    QInputDialog caixa(this);
    caixa.setObjectName(QStringLiteral("InputLocalizarReferencia"));
    caixa.setWindowTitle(QStringLiteral("Localizar REFERÊNCIA"));
    caixa.setLabelText(QStringLiteral("Informe o código da Referência"));
    caixa.setTextValue(QryItens->field(QStringLiteral("REFERENCIA")).asString().trimmed().toUpper());
    if (caixa.exec() != QDialog::Accepted)
        return;
    FCodProduto = caixa.textValue().trimmed().toUpper();
    // Searches the loaded rows one by one, comparing trimmed, upper-cased references. The first
    // match becomes current; no match leaves the row where it was, with no message.
    for (int i = 0; i < QryItens->rowCount(); ++i) {
        if (QryItens->model().field(i, QStringLiteral("REFERENCIA")).asString().trimmed().toUpper() == FCodProduto) {
            QryItens->setCurrentRow(i);
            return;
        }
    }
}

bool TFrmCadTabelaPreco::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == grdItens && AEvento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        // Only a bare F9 counts: the keypad flag is masked off, and any other modifier, such as
        // Shift, lets the key through to the base filter.
        if (tecla->key() == Qt::Key_F9 && (tecla->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            LocalizarReferencia();
            return true;
        }
    }
    return TfrmBaseCadastro::eventFilter(AObjeto, AEvento);
}

void TFrmCadTabelaPreco::Executando(bool AExecutando)
{
    // Starting a run disables every register and run button and action, and shows only Cancelar
    // Processo. Ending one enables Sair and leaves the rest to ConfigurarBotoes and
    // HabilitarOperacoes.
    btnCancelarProcesso->setVisible(AExecutando);
    if (AExecutando) {
        for (QPushButton* b : {btnGerarTabela, btnRecalcular, btnExcluirTudo, btnNovo, btnEditar, btnExcluir, btnSalvar,
                               btnCancelar, btnSair})
            b->setEnabled(false);
        for (QAction* a : {acNovo, acEditar, acExcluir, acSalvar, acCancelar, acSair})
            a->setEnabled(false);
        return;
    }
    btnSair->setEnabled(true);
    acSair->setEnabled(true);
    ConfigurarBotoes();
    HabilitarOperacoes();
}

void TFrmCadTabelaPreco::Progresso(int AValor, int AMaximo)
{
    // A maximum of 0, as sent by Encerrar's Progresso(0, 0) or a run with no products, shows as an
    // empty bar out of 100. This replaces the busy indicator QProgressBar shows for a zero range.
    // Example: Progresso(3, 10) shows 3 of 10; Progresso(0, 0) shows 0 of 100.
    pbProgresso->setMaximum(AMaximo > 0 ? AMaximo : 100);
    pbProgresso->setValue(AMaximo > 0 ? AValor : 0);
}

void TFrmCadTabelaPreco::ProcessarMensagens()
{
    TEventosJanela::Processar();
}
