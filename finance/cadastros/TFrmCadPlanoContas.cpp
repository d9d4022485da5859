/*
 * Registers accounts of PLANO_CONTAS_DETALHES on two tabs: the account data and its
 * income-statement group. The parent list (ID_PAI) and the DRE group list (ID_DRE) are filled from
 * queries through Preencher, which keeps each list showing the record's current value. The DRE
 * groups are loaded once at construction. The parent list is loaded then and again whenever
 * editing starts, so the account being edited is left out. Saving derives the DRE flag from the
 * chosen group before the framework's save.
 */
#include "finance/cadastros/TFrmCadPlanoContas.h"

#include <QFormLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "catalogue/cadastro/TCampoLista.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"

namespace {

// Fills a list from a query of (caption, value) rows, keeping the value chosen.
void Preencher(TCampoLista* ALista, Query& AConsulta)
{
    // The list is cleared first, so calling this again replaces the entries instead of adding
    // duplicates.
    ALista->clear();
    // Each row adds its ROTULO as the caption and its VALOR, read as an integer, as the stored
    // value.
    for (AConsulta.open(); !AConsulta.eof(); AConsulta.next())
        ALista->AdicionarItem(AConsulta.field(QStringLiteral("ROTULO")).asString(),
                              AConsulta.field(QStringLiteral("VALOR")).asInteger());
    AConsulta.close();
    // After refilling, the bound field is read again, so the list shows the record's value among
    // the new entries.
    ALista->Ligacao().Carregar();
}

} // namespace

TFrmCadPlanoContas::TFrmCadPlanoContas(QWidget* AOwner) : TfrmBaseCadastro(AOwner)
{
    setObjectName(QStringLiteral("FrmCadPlanoContas"));
    setWindowTitle(QStringLiteral("Plano de Contas"));
    // The classification is written with points, like a document: it is compared without them
    // with the search text without them, so "1.2" and "12" both find "1.2.01".
    QryCadastro->setSql(QStringLiteral("SELECT * FROM PLANO_CONTAS_DETALHES\n"
                                       "WHERE ((%1) OR "
                                       "(%2 LIKE :PROCURAR_DOCUMENTO))\n"
                                       "/*where*/\n"
                                       "ORDER BY CODIGO_PLANO")
                            .arg(CondicaoBuscaTexto(QStringLiteral("NOME"), QStringLiteral("PROCURAR")),
                                 TfrmBaseCadastroLogica::DocumentoSemPontuacao(QStringLiteral("CODIGO_PLANO"))));
    // Grid columns: code, classification, description and type.
    DefinirColunasGrade({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 70},
                         {QStringLiteral("CODIGO_PLANO"), QStringLiteral("Classificação"), 120},
                         {QStringLiteral("NOME"), QStringLiteral("Descrição"), 320},
                         {QStringLiteral("TIPO"), QStringLiteral("Tipo"), 100}});

    auto* principal = new QVBoxLayout(AreaCadastro());
    PageControl = new QTabWidget(AreaCadastro());
    PageControl->setObjectName(QStringLiteral("PageControl"));
    principal->addWidget(PageControl);
    auto* conta = new QWidget(PageControl);
    conta->setObjectName(QStringLiteral("TabConta"));
    auto* demonstrativos = new QWidget(PageControl);
    demonstrativos->setObjectName(QStringLiteral("TabDemonstrativos"));
    PageControl->addTab(conta, QStringLiteral("Conta"));
    PageControl->addTab(demonstrativos, QStringLiteral("Demonstrativos"));

    auto* layout = new QFormLayout(conta);
    edtCodigo = new TCampoTexto(conta);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->Ligar(QryCadastro, QStringLiteral("CODIGO"));
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    cbGrupo = new TCampoLista(conta);
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    cbGrupo->Ligar(QryCadastro, QStringLiteral("ID_PAI"));
    edtClassificacao = new TCampoTexto(conta);
    edtClassificacao->setObjectName(QStringLiteral("edtClassificacao"));
    edtClassificacao->Ligar(QryCadastro, QStringLiteral("CODIGO_PLANO"));
    edtDescricao = new TCampoTexto(conta);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->DefinirMaiusculas(true);
    edtDescricao->Ligar(QryCadastro, QStringLiteral("NOME"));
    rgTipo = new TCampoOpcoes(QStringLiteral("Tipo"), conta);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->DefinirColunas(2);
    rgTipo->AdicionarItem(QStringLiteral("Sintética"), QStringLiteral("SINTETICA"));
    rgTipo->AdicionarItem(QStringLiteral("Analítica"), QStringLiteral("ANALITICA"));
    rgTipo->Ligar(QryCadastro, QStringLiteral("TIPO"));
    rgAtivo = new TCampoOpcoes(QStringLiteral("Ativo"), conta);
    rgAtivo->setObjectName(QStringLiteral("rgAtivo"));
    rgAtivo->DefinirColunas(2);
    rgAtivo->AdicionarItem(QStringLiteral("Sim"), QStringLiteral("SIM"));
    rgAtivo->AdicionarItem(QStringLiteral("Não"), QStringLiteral("NAO"));
    rgAtivo->Ligar(QryCadastro, QStringLiteral("ATIVO"));
    layout->addRow(QStringLiteral("Código:"), edtCodigo);
    layout->addRow(QStringLiteral("Grupo:"), cbGrupo);
    layout->addRow(QStringLiteral("Claseficação:"), edtClassificacao);
    layout->addRow(QStringLiteral("Descrição"), edtDescricao);
    layout->addRow(rgTipo);
    layout->addRow(rgAtivo);

    auto* layoutDre = new QFormLayout(demonstrativos);
    cbGrupoDRE = new TCampoLista(demonstrativos);
    cbGrupoDRE->setObjectName(QStringLiteral("cbGrupoDRE"));
    cbGrupoDRE->Ligar(QryCadastro, QStringLiteral("ID_DRE"));
    layoutDre->addRow(QStringLiteral("Grupo DRE:"), cbGrupoDRE);

    // A failing list query is reported, and the form is still built with that list empty.
    try {
        AbrirGruposDRE();
        AbrirGrupos();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("TFrmCadPlanoContas"));
    }
}

void TFrmCadPlanoContas::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("PLANO_CONTAS_DETALHES");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

void TFrmCadPlanoContas::AbrirGrupos()
{
    // While editing, the account itself is left out: it cannot be its own parent.
    const int proprio = QryCadastro->state() == EditBuffer::State::Edit
                            ? QryCadastro->field(QStringLiteral("CODIGO")).asInteger()
                            : 0;
    // Each COALESCE keeps the caption when the classification or name is null, since in standard
    // SQL a null in || makes the whole caption null. Only active synthetic accounts can be
    // parents.
    Query q(ConexaoDoPrograma(),
            QStringLiteral("SELECT CODIGO AS VALOR, COALESCE(CODIGO_PLANO, '') || ' | ' || COALESCE(NOME, '') AS ROTULO\n"
                           "FROM PLANO_CONTAS_DETALHES\n"
                           "WHERE TIPO = 'SINTETICA' AND ATIVO = 'SIM' AND CODIGO <> :PROPRIO\n"
                           "ORDER BY CODIGO_PLANO"));
    q.param(QStringLiteral("PROPRIO")).setInteger(proprio);
    Preencher(cbGrupo, q);
}

void TFrmCadPlanoContas::AbrirGruposDRE()
{
    // Total lines are left out, so an account can only point to a line that takes entries.
    Query q(ConexaoDoPrograma(),
            QStringLiteral("SELECT CODIGO AS VALOR, DESCRICAO AS ROTULO FROM ESTRUTURA_DRE\n"
                           "WHERE OPERACAO <> 'TOTALIZADOR'\n"
                           "ORDER BY CODIGO"));
    Preencher(cbGrupoDRE, q);
}

bool TFrmCadPlanoContas::ValidarCampos()
{
    if (QryCadastro->field(QStringLiteral("NOME")).asString().trimmed().isEmpty()) {
        // The first tab is shown before the focus moves, so the description field is visible when
        // it gets the focus.
        PageControl->setCurrentIndex(0);
        edtDescricao->setFocus(Qt::OtherFocusReason);
        throw InvalidArgumentError(QStringLiteral("Descrição Obrigatorio!."));
    }
    return TfrmBaseCadastro::ValidarCampos();
}

void TFrmCadPlanoContas::QryCadastroNewRecord()
{
    // A new account starts active; the type and the parent are left for the user.
    QryCadastro->setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
}

void TFrmCadPlanoContas::DepoisDeIniciarEdicao()
{
    // AbrirGrupos reads the buffer's state when it runs, so an account in Edit is left out of its
    // own parent list.
    AbrirGrupos();
}

void TFrmCadPlanoContas::btnSalvarClick()
{
    // Only while editing does DRE get set: SIM for any non-zero ID_DRE (for example, 5 gives SIM)
    // and NAO for 0.
    if (QryCadastro->isEditing())
        QryCadastro->setValue(QStringLiteral("DRE"), QryCadastro->field(QStringLiteral("ID_DRE")).asInteger() != 0
                                                         ? QStringLiteral("SIM")
                                                         : QStringLiteral("NAO"));
    TfrmBaseCadastro::btnSalvarClick();
}
