/*
 * Builds the NCM register window on the shared register base. The constructor sets the search SQL,
 * the grid columns and the fields bound to QryCadastro, and turns the history button into the
 * trigger for FCriacao, which creates the missing NCM rows. ValidarCampos and QryCadastroNewRecord
 * are hooks the base calls around saving and inserting. AtualizarNCM refuses a second run, keeps
 * the grid from repainting while the creation runs, and searches again only when rows were created
 * and no edit is under way.
 */
#include "catalogue/ncm/TFrmCadTabelaNCM.h"

#include <QFormLayout>
#include <QPushButton>
#include <QTableView>

#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/ncm/PesquisasFiscais.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TEventosJanela.h"
#include "core/TdmConexao.h"
#include "platform/db/BuscaTexto.h"
#include "platform/money/Errors.h"

// FCriacao is built with the program connection in the initializer list, so it exists before the
// body sets its progress handler.
TFrmCadTabelaNCM::TFrmCadTabelaNCM(QWidget* AOwner) : TfrmBaseCadastro(AOwner), FCriacao(ConexaoDoPrograma())
{
    setObjectName(QStringLiteral("FrmCadTabelaNCM"));
    setWindowTitle(QStringLiteral("Cadastro NCM"));
    // An NCM typed with its points ("2203.00.00") finds the code stored without them.
    QryCadastro->setSql(QStringLiteral("SELECT * FROM CAD_NCM WHERE (%1 OR %2 LIKE :PROCURAR_DOCUMENTO OR %3) /*where*/")
                            .arg(CondicaoBuscaTexto(QStringLiteral("CODIGO"), QStringLiteral("PROCURAR")),
                                 TfrmBaseCadastroLogica::DocumentoSemPontuacao(QStringLiteral("CODIGO")),
                                 CondicaoBuscaTexto(QStringLiteral("DESCRICAO"), QStringLiteral("PROCURAR"))));
    DefinirColunasGrade({{QStringLiteral("CODIGO"), QStringLiteral("NCM/SH"), 100},
                         {QStringLiteral("CEST"), QStringLiteral("CEST"), 90},
                         {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 420}});

    // The button runs the creation; the key F7 stays with the register's history.
    btnHistorico->setText(QStringLiteral("F7 | Atualizar NCM"));
    // The base's connection is removed first; otherwise one click would both trigger the history
    // action and start the creation.
    disconnect(btnHistorico, &QPushButton::clicked, acHistorico, &QAction::trigger);
    connect(btnHistorico, &QPushButton::clicked, this, &TFrmCadTabelaNCM::AtualizarNCM);
    // The count passed to each progress call is ignored; each call only lets the window process
    // its pending events while the creation runs.
    FCriacao.SetOnProgresso([](int) { TEventosJanela::Processar(); });

    auto* layout = new QFormLayout(AreaCadastro());
    edtID = new TCampoTexto(AreaCadastro());
    edtID->setObjectName(QStringLiteral("edtID"));
    // The ID is only shown: read-only and out of the tab order, so it can be neither typed nor
    // focused.
    edtID->setReadOnly(true);
    edtID->setFocusPolicy(Qt::NoFocus);
    edtID->Ligar(QryCadastro, QStringLiteral("ID"));
    edtCodigo = new TCampoTexto(AreaCadastro());
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->Ligar(QryCadastro, QStringLiteral("CODIGO"));
    edtDescricao = new TCampoTexto(AreaCadastro());
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->DefinirMaiusculas(true);
    edtDescricao->Ligar(QryCadastro, QStringLiteral("DESCRICAO"));
    // The CEST field checks the typed code against CAD_CEST by exact CODIGO, offers the CEST
    // search and writes its value to the record's CEST column.
    edtCEST = new TEditCodigoPesquisa(ConexaoDoPrograma(), AreaCadastro());
    edtCEST->setObjectName(QStringLiteral("edtCEST"));
    edtCEST->DefinirBusca(QStringLiteral("SELECT * FROM CAD_CEST WHERE CODIGO=:CODIGO"), QStringLiteral("CESTDES"));
    edtCEST->DefinirPesquisa(PesquisaCEST());
    edtCEST->Ligar(QryCadastro, QStringLiteral("CEST"));
    rgStatus = new TCampoOpcoes(QStringLiteral("Status"), AreaCadastro());
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    rgStatus->DefinirColunas(2);
    // Only "SIM" and "NAO" reach ATIVO; the option texts are for display. New records get "SIM" in
    // QryCadastroNewRecord.
    rgStatus->AdicionarItem(QStringLiteral("Ativado"), QStringLiteral("SIM"));
    rgStatus->AdicionarItem(QStringLiteral("Desativado"), QStringLiteral("NAO"));
    rgStatus->Ligar(QryCadastro, QStringLiteral("ATIVO"));
    rgIndEscala = new TCampoOpcoes(
        QStringLiteral("Indicador de Escala Relevante [conforme Cláusula 23 do Convenio ICMS 52/2017]"), AreaCadastro());
    rgIndEscala->setObjectName(QStringLiteral("rgIndEscala"));
    rgIndEscala->AdicionarItem(QStringLiteral("Produzido em Escala Relevante"), QStringLiteral("SIM"));
    rgIndEscala->AdicionarItem(QStringLiteral("Produzido em Escala NÃO Relevante"), QStringLiteral("NAO"));
    rgIndEscala->Ligar(QryCadastro, QStringLiteral("INDESCALA"));
    layout->addRow(QStringLiteral("ID"), edtID);
    layout->addRow(QStringLiteral("NCM/SH"), edtCodigo);
    layout->addRow(QStringLiteral("Nome:"), edtDescricao);
    layout->addRow(QStringLiteral("CEST"), edtCEST);
    layout->addRow(rgStatus);
    layout->addRow(rgIndEscala);
}

void TFrmCadTabelaNCM::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("CAD_NCM");
    FCampoCodigo = QStringLiteral("ID");
    FCampoDescricao = QStringLiteral("DESCRICAO");
    FCampoStatus = QStringLiteral("ATIVO");
}

bool TFrmCadTabelaNCM::ValidarCampos()
{
    // Only the description is required here; an empty NCM code passes this check.
    if (QryCadastro->field(QStringLiteral("DESCRICAO")).asString().isEmpty()) {
        // Focus moves only to a field that is visible and enabled. The exception thrown next ends
        // the save either way.
        if (edtDescricao->isVisible() && edtDescricao->isEnabled())
            edtDescricao->setFocus();
        throw PlatformError(QStringLiteral("Campo Descrição Obrigatorio."));
    }
    return true;
}

void TFrmCadTabelaNCM::QryCadastroNewRecord()
{
    // Every new NCM record starts active.
    QryCadastro->setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
}

void TFrmCadTabelaNCM::AtualizarNCM()
{
    // Progress processing lets the window handle clicks during a run, so a second press arrives
    // here and returns at once.
    if (FCriacao.Executando())
        return;
    // The grid stops repainting while rows are created and the window's events are processed
    // between batches. Repainting is turned back on as soon as Executar returns.
    JvDBGrid1->setUpdatesEnabled(false);
    const bool criou = FCriacao.Executar();
    JvDBGrid1->setUpdatesEnabled(true);
    // The list is reloaded only when the creation reports success, the query is open and no record
    // is being edited. For example, a run that fails leaves the grid as it was.
    if (criou && QryCadastro->isOpen() && !QryCadastro->isEditing())
        Localizar();
}
