/*
 * Builds the register window shared by product groups and subgroups. A TConfigGrupo from Grupos()
 * or SubGrupos() supplies the table, component name, caption and Grupo flag, and the constructor
 * uses them for the window, the search query, the grid and three bound editors.
 * ConfigurarCamposTabela hands the same table and columns to the base register. ValidarCampos
 * refuses a blank description before the base checks run, and QryCadastroNewRecord fills a new
 * row, where the Grupo flag picks the ICMS/IPI defaults or the product count.
 */
#include "catalogue/produtos/TFrmCadGrupos.h"

#include <QFormLayout>

#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "platform/db/BuscaTexto.h"
#include "platform/money/Clock.h"

// The trailing true is Grupo, so a new group row gets ICMS_PADRAO and IPI_PADRAO set to zero.
TConfigGrupo TConfigGrupo::Grupos()
{
    return {QStringLiteral("CAD_GRUPO"), QStringLiteral("FrmCadGrupos"), QStringLiteral("Grupo de Produtos"), true};
}

// Grupo false: a new subgroup row gets TOTAL_PRODUTOS instead of the ICMS/IPI defaults.
TConfigGrupo TConfigGrupo::SubGrupos()
{
    return {QStringLiteral("CAD_SUBGRUPO"), QStringLiteral("FrmCadSubGrupo"), QStringLiteral("Sub-Grupo de Produtos"),
            false};
}

TFrmCadGrupoBase::TFrmCadGrupoBase(const TConfigGrupo& AConfig, QWidget* AOwner)
    : TfrmBaseCadastro(AOwner), FConfig(AConfig)
{
    setObjectName(FConfig.Nome);
    setWindowTitle(FConfig.Caption);
    setSizeGripEnabled(false);
    // The table name is one of the two fixed names above, never outside input.
    QryCadastro->setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 /*where*/")
                            .arg(FConfig.Tabela, CondicaoBuscaTexto(QStringLiteral("DESCRICAO"), QStringLiteral("PROCURAR"))));
    DefinirColunasGrade({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 70},
                         {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360}});

    auto* layout = new QFormLayout(AreaCadastro());
    edtCodigo = new TCampoTexto(AreaCadastro());
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    // The code is shown but never typed: it is read-only and takes no focus.
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    edtCodigo->Ligar(QryCadastro, QStringLiteral("CODIGO"));
    edtDescricao = new TCampoTexto(AreaCadastro());
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    // Descriptions are entered in upper case.
    edtDescricao->DefinirMaiusculas(true);
    edtDescricao->Ligar(QryCadastro, QStringLiteral("DESCRICAO"));
    rgStatus = new TCampoOpcoes(QStringLiteral("Status"), AreaCadastro());
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    rgStatus->DefinirColunas(2);
    // The two options write SIM or NAO into ATIVO, the column ConfigurarCamposTabela names as the
    // status.
    rgStatus->AdicionarItem(QStringLiteral("Ativado"), QStringLiteral("SIM"));
    rgStatus->AdicionarItem(QStringLiteral("Desativado"), QStringLiteral("NAO"));
    rgStatus->Ligar(QryCadastro, QStringLiteral("ATIVO"));
    layout->addRow(QStringLiteral("Código"), edtCodigo);
    layout->addRow(QStringLiteral("Descrição"), edtDescricao);
    layout->addRow(rgStatus);
}

void TFrmCadGrupoBase::ConfigurarCamposTabela()
{
    FTabelaPrincipal = FConfig.Tabela;
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("DESCRICAO");
    FCampoStatus = QStringLiteral("ATIVO");
}

bool TFrmCadGrupoBase::ValidarCampos()
{
    // Trimmed, so a description of blanks counts as empty; the base checks run only after this one
    // passes.
    if (QryCadastro->field(QStringLiteral("DESCRICAO")).asString().trimmed().isEmpty()) {
        ExibirMensagem(QStringLiteral("O campo DESCRIÇÃO é obrigatório!"), QStringLiteral("AVISO"));
        if (edtDescricao->isVisible() && edtDescricao->isEnabled())
            edtDescricao->setFocus();
        return false;
    }
    return TfrmBaseCadastro::ValidarCampos();
}

void TFrmCadGrupoBase::QryCadastroNewRecord()
{
    QryCadastro->setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    QryCadastro->setValue(QStringLiteral("MARGEM_LUCRO_PADRAO"), 0);
    QryCadastro->setValue(QStringLiteral("COMISSAO_PADRAO"), 0);
    if (FConfig.Grupo) {
        QryCadastro->setValue(QStringLiteral("ICMS_PADRAO"), 0);
        QryCadastro->setValue(QStringLiteral("IPI_PADRAO"), 0);
    } else {
        QryCadastro->setValue(QStringLiteral("TOTAL_PRODUTOS"), 0);
    }
    QryCadastro->setValue(QStringLiteral("UNIDADE_PADRAO"), QStringLiteral("UN"));
    QryCadastro->setValue(QStringLiteral("ORDEM_EXIBICAO"), 999);
    QryCadastro->setValue(QStringLiteral("DATA_CADASTRO"), Clock::today());
}

void TFrmCadGrupoBase::FocarEdicao()
{
    // The base places the focus first; the description then takes it when it is visible and
    // enabled.
    TfrmBaseCadastro::FocarEdicao();
    if (edtDescricao->isVisible() && edtDescricao->isEnabled())
        edtDescricao->setFocus();
}
