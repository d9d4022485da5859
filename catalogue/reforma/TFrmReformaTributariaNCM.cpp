/*
 * Edits the REFORMA_TRIBUTARIA_NCM rows, each linking an NCM (by its ID) to a CST IBS/CBS, the IBS
 * UF, IBS municipal, CBS and IS rates and the selective-tax codes. The constructor builds the
 * search bar, the button row, the grid and four detail tabs, and binds every field to one
 * EditBuffer, QryReforma. The CST list and the joined list are loaded on the first show only.
 * FIDNCMSelecionado holds the NCM the field resolved while inserting or editing, and saving
 * resolves it again and refuses a row without one. AtualizarEstado, driven by the buffer's state
 * and open signals, enables the buttons and sets the mode and count labels.
 */
#include "catalogue/reforma/TFrmReformaTributariaNCM.h"

#include <exception>

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/TClassificacaoErro.h"
#include "catalogue/cadastro/TCampoLista.h"
#include "catalogue/cadastro/TCampoMarcador.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/cadastro/TGradeBuffer.h"
#include "catalogue/ncm/PesquisasFiscais.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// The INNER JOIN lists only rows whose ID_NCM finds a CAD_NCM row, while the LEFT JOIN keeps rows
// without a CST, with empty CST columns. The trailing space lets AbrirLista append its WHERE
// clause directly.
const char* const SqlLista =
    "SELECT RT.*, NCM.CODIGO AS NCM_CODIGO, NCM.DESCRICAO AS NCM_DESCRICAO, CST.CCLASSTRIB, "
    "CST.DESCRICAO_CCLASSTRIB, CST.CST_CODIGO, CST.NOME AS CST_NOME FROM REFORMA_TRIBUTARIA_NCM RT "
    "INNER JOIN CAD_NCM NCM ON NCM.ID = RT.ID_NCM LEFT JOIN CAD_CST_IBS_CBS CST ON CST.ID = RT.ID_CST_IBS_CBS ";

// A one-button message box through the current presenter; its answer is not read.
void Caixa(StandardBox ATipo, const QString& ATitulo, const QString& ATexto)
{
    MessagePresenter::current().showStandardBox(ATipo, ATitulo, ATexto, StandardButtons::Ok);
}

} // namespace

TFrmReformaTributariaNCM::TFrmReformaTributariaNCM(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmReformaTributariaNCM"));
    setWindowTitle(QStringLiteral("Reforma Tributária - Cadastro NCM"));
    setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Pesquisar:"), this));
    edtPesquisa = new QLineEdit(this);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    edtPesquisa->setPlaceholderText(QStringLiteral("Digite o código NCM, descrição ou CST para pesquisar..."));
    topo->addWidget(edtPesquisa, 1);
    btnPesquisar = new QPushButton(QStringLiteral("Pesquisar"), this);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    topo->addWidget(btnPesquisar);
    layout->addLayout(topo);

    auto* botoes = new QHBoxLayout;
    const auto botao = [&](QPushButton*& ABotao, const char* ANome, const QString& ATexto) {
        ABotao = new QPushButton(ATexto, this);
        ABotao->setObjectName(QString::fromLatin1(ANome));
        ABotao->setAutoDefault(false);
        botoes->addWidget(ABotao);
    };
    botao(btnNovo, "btnNovo", QStringLiteral("Novo (F2)"));
    botao(btnEditar, "btnEditar", QStringLiteral("Editar (F3)"));
    botao(btnSalvar, "btnSalvar", QStringLiteral("Salvar"));
    botao(btnCancelar, "btnCancelar", QStringLiteral("Cancelar (ESC)"));
    botao(btnExcluir, "btnExcluir", QStringLiteral("Excluir (Ctrl+Del)"));
    botao(btnAtualizar, "btnAtualizar", QStringLiteral("Atualizar (F5)"));
    botoes->addStretch();
    layout->addLayout(botoes);

    grdDados = new QTableView(this);
    grdDados->setObjectName(QStringLiteral("grdDados"));
    layout->addWidget(grdDados, 1);

    pgcDetalhes = new QTabWidget(this);
    pgcDetalhes->setObjectName(QStringLiteral("pgcDetalhes"));
    // The edit buffer of the whole window, keyed by ID; the joined columns of SqlLista
    // (NCM_CODIGO, NCM_DESCRICAO, CCLASSTRIB) feed the grid.
    QryReforma = new EditBuffer(ConexaoDoPrograma(), this);
    QryReforma->setTable(QStringLiteral("REFORMA_TRIBUTARIA_NCM"), QStringLiteral("ID"));

    auto* principal = new QWidget(pgcDetalhes);
    principal->setObjectName(QStringLiteral("tsDadosPrincipais"));
    auto* lp = new QFormLayout(principal);
    edtNCM = new TEditCodigoPesquisa(ConexaoDoPrograma(), principal);
    edtNCM->setObjectName(QStringLiteral("edtNCM"));
    // The field looks CAD_NCM up by ID and shows its DESCRICAO in the name box.
    edtNCM->DefinirBusca(QStringLiteral("SELECT * FROM CAD_NCM WHERE ID=:ID"), QStringLiteral("DESCRICAO"));
    TConfigPesquisa pesquisa = PesquisaNCM();
    // The NCM search gets an extra display-only ID column and returns it, so ID_NCM receives the
    // NCM's ID rather than its code.
    pesquisa.Campos.append({QStringLiteral("ID"), QStringLiteral("ID"), TTipoBusca::tbSomenteExibir});
    pesquisa.CampoRetorno = QStringLiteral("ID");
    edtNCM->DefinirPesquisa(pesquisa);
    edtNCM->Ligar(QryReforma, QStringLiteral("ID_NCM"));
    // Its items come from CarregarCST on the first show, so the list is empty until then.
    cbCST = new TCampoLista(principal);
    cbCST->setObjectName(QStringLiteral("cbCST"));
    cbCST->Ligar(QryReforma, QStringLiteral("ID_CST_IBS_CBS"));
    chkAtivo = new TCampoMarcador(QStringLiteral("Registro Ativo"), principal);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    // The box stores the texts 'SIM' and 'NAO' in ATIVO, as chkTemIS does for
    // TEM_IMPOSTO_SELETIVO.
    chkAtivo->DefinirValores(QStringLiteral("SIM"), QStringLiteral("NAO"));
    chkAtivo->Ligar(QryReforma, QStringLiteral("ATIVO"));
    lp->addRow(QStringLiteral("Tabela MCM"), edtNCM);
    lp->addRow(QStringLiteral("CST IBS/CBS:"), cbCST);
    lp->addRow(QString(), chkAtivo);
    pgcDetalhes->addTab(principal, QStringLiteral("Dados Principais"));

    auto* aliquotas = new QWidget(pgcDetalhes);
    aliquotas->setObjectName(QStringLiteral("tsAliquotas"));
    auto* la = new QFormLayout(aliquotas);
    const auto numero = [&](TCampoNumero*& ACampo, const char* ANome, const char* AColuna, const QString& ARotulo) {
        ACampo = new TCampoNumero(aliquotas);
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->Ligar(QryReforma, QString::fromLatin1(AColuna));
        la->addRow(ARotulo, ACampo);
    };
    numero(edtAliqIBSUF, "edtAliqIBSUF", "ALIQUOTA_IBS_UF", QStringLiteral("Alíquota IBS UF:"));
    numero(edtAliqIBSMun, "edtAliqIBSMun", "ALIQUOTA_IBS_MUN", QStringLiteral("Alíquota IBS MUN:"));
    numero(edtAliqCBS, "edtAliqCBS", "ALIQUOTA_CBS", QStringLiteral("Alíquota CBS:"));
    numero(edtAliqIS, "edtAliqIS", "ALIQUOTA_IS", QStringLiteral("Alíquota IS:"));
    pgcDetalhes->addTab(aliquotas, QStringLiteral("Alíquotas"));

    auto* seletivo = new QWidget(pgcDetalhes);
    seletivo->setObjectName(QStringLiteral("tsImpostoSeletivo"));
    auto* ls = new QFormLayout(seletivo);
    chkTemIS = new TCampoMarcador(QStringLiteral("Tem Imposto Seletivo"), seletivo);
    chkTemIS->setObjectName(QStringLiteral("chkTemIS"));
    chkTemIS->DefinirValores(QStringLiteral("SIM"), QStringLiteral("NAO"));
    chkTemIS->Ligar(QryReforma, QStringLiteral("TEM_IMPOSTO_SELETIVO"));
    const auto texto = [&](TCampoTexto*& ACampo, const char* ANome, const char* AColuna) {
        ACampo = new TCampoTexto(seletivo);
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->Ligar(QryReforma, QString::fromLatin1(AColuna));
    };
    texto(edtCSTIS, "edtCSTIS", "CST_IS");
    texto(edtCClassTribIS, "edtCClassTribIS", "CCLASS_TRIB_IS");
    texto(edtCCredPres, "edtCCredPres", "CCRED_PRES");
    ls->addRow(QString(), chkTemIS);
    ls->addRow(QStringLiteral("CST IS:"), edtCSTIS);
    ls->addRow(QStringLiteral("Classificação Tributária IS:"), edtCClassTribIS);
    ls->addRow(QStringLiteral("Crédito Presumido:"), edtCCredPres);
    pgcDetalhes->addTab(seletivo, QStringLiteral("Imposto Seletivo"));

    memObservacoes = new TCampoTexto(pgcDetalhes);
    memObservacoes->setObjectName(QStringLiteral("memObservacoes"));
    // OBSERVACOES is shown here but cannot be typed into.
    memObservacoes->setReadOnly(true);
    memObservacoes->Ligar(QryReforma, QStringLiteral("OBSERVACOES"));
    pgcDetalhes->addTab(memObservacoes, QStringLiteral("Observações"));
    layout->addWidget(pgcDetalhes);

    auto* status = new QHBoxLayout;
    lblModo = new QLabel(QStringLiteral("Modo: CONSULTA"), this);
    lblModo->setObjectName(QStringLiteral("lblModo"));
    lblRegistros = new QLabel(QStringLiteral("Registros: 0"), this);
    lblRegistros->setObjectName(QStringLiteral("lblRegistros"));
    status->addWidget(lblModo);
    status->addStretch();
    status->addWidget(lblRegistros);
    layout->addLayout(status);

    // The grid follows the buffer's current row. Each column is given as buffer column, caption
    // and a width.
    auto* grade = new TGradeBuffer(grdDados, QryReforma);
    grade->DefinirColunas({{QStringLiteral("ID"), QStringLiteral("ID"), 50},
                           {QStringLiteral("NCM_CODIGO"), QStringLiteral("Código NCM"), 90},
                           {QStringLiteral("NCM_DESCRICAO"), QStringLiteral("Descrição NCM"), 260},
                           {QStringLiteral("CCLASSTRIB"), QStringLiteral("cClassTrib"), 80},
                           {QStringLiteral("ALIQUOTA_IBS_UF"), QStringLiteral("Alíq. IBS UF (%)"), 100},
                           {QStringLiteral("ALIQUOTA_IBS_MUN"), QStringLiteral("Alíq. IBS MUN (%)"), 100},
                           {QStringLiteral("ALIQUOTA_CBS"), QStringLiteral("Alíq. CBS (%)"), 90},
                           {QStringLiteral("TEM_IMPOSTO_SELETIVO"), QStringLiteral("Tem IS"), 60},
                           {QStringLiteral("ATIVO"), QStringLiteral("Ativo"), 50}});

    // A new row starts active, without selective tax and dated today; the CST, NCM and rates are
    // left empty for the user.
    QryReforma->setNewRecord([](EditBuffer& ABuffer) {
        ABuffer.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
        ABuffer.setValue(QStringLiteral("TEM_IMPOSTO_SELETIVO"), QStringLiteral("NAO"));
        ABuffer.setValue(QStringLiteral("DATA_CADASTRO"), Clock::today());
    });
    // Every open formats the model's fields, and the second open handler refreshes buttons and
    // labels for the new row count.
    connect(QryReforma, &EditBuffer::opened, this, [this] { TUtilitarios::FormataCampo(&QryReforma->model()); });
    connect(QryReforma, &EditBuffer::stateChanged, this, [this] { AtualizarEstado(); });
    connect(QryReforma, &EditBuffer::opened, this, [this] { AtualizarEstado(); });
    // Pesquisado fires after the NCM field has looked its code up; NCMSaiu keeps the resulting ID
    // only while editing.
    connect(edtNCM, &TEditCodigoPesquisa::Pesquisado, this, [this] { NCMSaiu(); });
    connect(btnNovo, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnNovoClick);
    connect(btnEditar, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnEditarClick);
    connect(btnSalvar, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnCancelarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnExcluirClick);
    connect(btnAtualizar, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnAtualizarClick);
    connect(btnPesquisar, &QPushButton::clicked, this, &TFrmReformaTributariaNCM::btnPesquisarClick);
}

TFrmReformaTributariaNCM::~TFrmReformaTributariaNCM()
{
    // The NCM field losing the focus while the window goes away must not reach its list.
    disconnect(edtNCM, nullptr, this, nullptr);
    // The buffer's signals are cut as well, so a state change during teardown cannot reach
    // AtualizarEstado and its widgets.
    disconnect(QryReforma, nullptr, this, nullptr);
}

void TFrmReformaTributariaNCM::FormCreate()
{
    TfrmUniversal::FormCreate();
    // Registers the window as a register form under its object name.
    Inicializar(TTipoFormulario::tfCadastro, objectName());
    FIDNCMSelecionado = 0;
    // The name box only shows the looked-up description, so it is read-only and painted with the
    // button colour.
    QLineEdit* nome = edtNCM->CaixaNome();
    MostrarNenhumNCM();
    nome->setReadOnly(true);
    nome->setBackgroundRole(QPalette::Button);
    pgcDetalhes->setCurrentIndex(0);
    AtualizarEstado();
}

void TFrmReformaTributariaNCM::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // FListasAbertas makes later shows skip the loading, so the CST items are not added twice. It
    // is set before loading, so an error is shown once and not retried on the next show.
    if (FListasAbertas)
        return;
    FListasAbertas = true;
    try {
        CarregarCST();
        AbrirLista(QString());
        MostrarNenhumNCM();
    } catch (const std::exception& e) {
        Caixa(StandardBox::Error, QStringLiteral("Erro"), QStringLiteral("Erro: ") + TClassificacaoErro::Mensagem(e));
    }
}

void TFrmReformaTributariaNCM::CarregarCST()
{
    // Only active CSTs, in ID order; each item reads "CCLASSTRIB - DESCRICAO_CCLASSTRIB" and
    // carries the CST's ID as its value.
    Query cst(ConexaoDoPrograma(), QStringLiteral("SELECT ID, CCLASSTRIB, DESCRICAO_CCLASSTRIB FROM CAD_CST_IBS_CBS "
                                                  "WHERE ATIVO = 'SIM' ORDER BY ID"));
    for (cst.open(); !cst.eof(); cst.next())
        cbCST->AdicionarItem(cst.field(QStringLiteral("CCLASSTRIB")).asString() + QStringLiteral(" - ") +
                                 cst.field(QStringLiteral("DESCRICAO_CCLASSTRIB")).asString(),
                             cst.field(QStringLiteral("ID")).asInteger());
}

void TFrmReformaTributariaNCM::AbrirLista(const QString& AFiltro)
{
    // No filter lists every row, newest ID first.
    if (AFiltro.isEmpty()) {
        QryReforma->setSql(QString::fromLatin1(SqlLista) + QStringLiteral("WHERE 1=1 ORDER BY RT.ID DESC"));
    } else {
        // The one :FILTRO parameter is matched against the NCM code, the NCM description (through
        // CondicaoBuscaTexto) and the CST code, so a match in any of the three lists the row.
        QryReforma->setSql(QString::fromLatin1(SqlLista) +
                           QStringLiteral("WHERE (UPPER(NCM.CODIGO) LIKE :FILTRO OR %1 "
                                          "OR UPPER(CST.CST_CODIGO) LIKE :FILTRO) ORDER BY RT.ID DESC")
                               .arg(CondicaoBuscaTexto(QStringLiteral("NCM.DESCRICAO"), QStringLiteral("FILTRO"))));
        // The filter is wrapped for a match anywhere: "0101" becomes "%0101%". btnPesquisarClick
        // upper-cases it to meet the UPPER on the columns.
        QryReforma->param(QStringLiteral("FILTRO")).setString(QStringLiteral("%") + AFiltro + QStringLiteral("%"));
    }
    QryReforma->open();
}

void TFrmReformaTributariaNCM::AtualizarEstado()
{
    // While inserting or editing, the grid, the search and the list buttons are disabled so the
    // current row cannot change under the edit; Editar and Excluir also need at least one row.
    const bool editando = QryReforma->isEditing();
    const bool temLinhas = QryReforma->isOpen() && QryReforma->model().rowCount() > 0;
    btnNovo->setEnabled(!editando);
    btnAtualizar->setEnabled(!editando);
    grdDados->setEnabled(!editando);
    edtPesquisa->setEnabled(!editando);
    btnPesquisar->setEnabled(!editando);
    btnEditar->setEnabled(!editando && temLinhas);
    btnExcluir->setEnabled(!editando && temLinhas);
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    switch (QryReforma->state()) {
    case EditBuffer::State::Browse:
        lblModo->setText(QStringLiteral("Modo: CONSULTA"));
        break;
    case EditBuffer::State::Edit:
        lblModo->setText(QStringLiteral("Modo: EDIÇÃO"));
        break;
    case EditBuffer::State::Insert:
        lblModo->setText(QStringLiteral("Modo: INCLUSÃO"));
        break;
    }
    // The count is the model's rows, 0 while the buffer is closed.
    lblRegistros->setText(QStringLiteral("Registros: %1").arg(QryReforma->isOpen() ? QryReforma->model().rowCount() : 0));
}

void TFrmReformaTributariaNCM::MostrarNenhumNCM()
{
    // The placeholder is written only when the code box is empty, so a looked-up description is
    // kept.
    if (edtNCM->CaixaCodigo()->text().trimmed().isEmpty())
        edtNCM->CaixaNome()->setText(QStringLiteral("Nenhum NCM selecionado"));
}

void TFrmReformaTributariaNCM::NCMSaiu()
{
    if (QryReforma->isEditing())
        FIDNCMSelecionado = edtNCM->Encontrado() ? edtNCM->Campo(QStringLiteral("ID")).asInteger() : 0;
}

void TFrmReformaTributariaNCM::btnNovoClick()
{
    // The selection starts empty and the focus goes to the code box of the first tab.
    QryReforma->insert();
    FIDNCMSelecionado = 0;
    MostrarNenhumNCM();
    pgcDetalhes->setCurrentIndex(0);
    edtNCM->CaixaCodigo()->setFocus();
}

void TFrmReformaTributariaNCM::btnEditarClick()
{
    // With no rows there is nothing to edit, although the button is disabled then as well.
    if (QryReforma->model().rowCount() == 0)
        return;
    QryReforma->edit();
    // The selection starts from the row's stored NCM.
    FIDNCMSelecionado = QryReforma->field(QStringLiteral("ID_NCM")).asInteger();
    pgcDetalhes->setCurrentIndex(0);
}

void TFrmReformaTributariaNCM::btnSalvarClick()
{
    if (!QryReforma->isEditing())
        return;
    // What the NCM field holds now, even when the focus never left it.
    edtNCM->Pesquisar();
    FIDNCMSelecionado = edtNCM->Encontrado() ? edtNCM->Campo(QStringLiteral("ID")).asInteger() : 0;
    // An empty field or a code that finds no NCM stops the save; the buffer stays in its insert or
    // edit state.
    if (FIDNCMSelecionado == 0) {
        Caixa(StandardBox::Warning, QStringLiteral("Atenção"), QStringLiteral("Selecione um NCM!"));
        return;
    }
    try {
        // Errors are worded by TClassificacaoErro. AtualizarEstado runs on success and failure
        // alike, so the buttons follow the buffer's state after the post.
        QryReforma->post();
        Caixa(StandardBox::Information, QStringLiteral("Sucesso"), QStringLiteral("Registro salvo com sucesso!"));
    } catch (const std::exception& e) {
        Caixa(StandardBox::Error, QStringLiteral("Erro"), QStringLiteral("Erro ao salvar: ") + TClassificacaoErro::Mensagem(e));
    }
    AtualizarEstado();
}

void TFrmReformaTributariaNCM::btnCancelarClick()
{
    // Only an insert or edit is cancelled; the stateChanged signal then refreshes buttons and
    // labels.
    if (QryReforma->isEditing())
        QryReforma->cancel();
}

void TFrmReformaTributariaNCM::btnExcluirClick()
{
    if (QryReforma->model().rowCount() == 0)
        return;
    // Nothing is removed unless the Yes/No question is answered Yes.
    if (!MessagePresenter::current().showStandardBox(StandardBox::Confirmation, QStringLiteral("Confirmação"),
                                                     QStringLiteral("Confirma a exclusão?"), StandardButtons::YesNo))
        return;
    try {
        // Removes the buffer's current row, the one selected in the grid.
        QryReforma->remove();
        Caixa(StandardBox::Information, QStringLiteral("Sucesso"), QStringLiteral("Registro excluído!"));
    } catch (const std::exception& e) {
        Caixa(StandardBox::Error, QStringLiteral("Erro"), QStringLiteral("Erro: ") + TClassificacaoErro::Mensagem(e));
    }
    AtualizarEstado();
}

void TFrmReformaTributariaNCM::btnAtualizarClick()
{
    // Reloads through the buffer without calling AbrirLista, so the SQL set by the last search is
    // not rebuilt.
    QryReforma->refresh();
}

void TFrmReformaTributariaNCM::btnPesquisarClick()
{
    // Trimmed and upper-cased; an empty box lists every row.
    AbrirLista(edtPesquisa->text().trimmed().toUpper());
}

void TFrmReformaTributariaNCM::Clicar(QPushButton* ABotao)
{
    // Shortcuts go through the buttons, so a disabled button ignores its key too, such as F2 while
    // editing.
    if (ABotao->isEnabled())
        ABotao->click();
}

void TFrmReformaTributariaNCM::keyPressEvent(QKeyEvent* AEvento)
{
    const int tecla = AEvento->key();
    // The keypad modifier is dropped so the keypad's Delete and function keys count like the main
    // ones.
    const auto mods = AEvento->modifiers() & ~Qt::KeypadModifier;
    if (tecla == Qt::Key_Escape && mods == Qt::NoModifier) {
        // A pending link is dropped, never posted, before the window closes.
        btnCancelarClick();
        TfrmUniversal::keyPressEvent(AEvento);
        return;
    }
    QPushButton* botao = nullptr;
    // Ctrl+Del, F2, F3 and F5 become their buttons; a mapped key is accepted and not passed on,
    // even when its button is disabled.
    if (tecla == Qt::Key_Delete && mods == Qt::ControlModifier)
        botao = btnExcluir;
    else if (mods == Qt::NoModifier && tecla == Qt::Key_F2)
        botao = btnNovo;
    else if (mods == Qt::NoModifier && tecla == Qt::Key_F3)
        botao = btnEditar;
    else if (mods == Qt::NoModifier && tecla == Qt::Key_F5)
        botao = btnAtualizar;
    if (botao) {
        Clicar(botao);
        AEvento->accept();
        return;
    }
    TfrmUniversal::keyPressEvent(AEvento);
}

void TFrmReformaTributariaNCM::closeEvent(QCloseEvent* AEvento)
{
    // An insert or edit still open when the window closes is discarded, never posted.
    if (QryReforma->isEditing())
        QryReforma->cancel();
    TfrmUniversal::closeEvent(AEvento);
}
