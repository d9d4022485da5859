#pragma once

// The chart of accounts ("Plano de Contas"): synthetic accounts group analytic ones (ID_PAI), the
// classification text (CODIGO_PLANO) titles carry, and the line of the income statement
// (ESTRUTURA_DRE) an account adds to.

#include <QList>
#include <QPair>

#include "catalogue/cadastro/TfrmBaseCadastro.h"

class QTabWidget;
class TCampoLista;
class TCampoOpcoes;
class TCampoTexto;

class TFrmCadPlanoContas : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadPlanoContas(QWidget* AOwner = nullptr);

    void ConfigurarCamposTabela() override;
    // A description, else the focus on it and the error "Descrição Obrigatorio!.".
    [[nodiscard]] bool ValidarCampos() override;
    void QryCadastroNewRecord() override;
    // The parent list again, without the account being edited.
    void DepoisDeIniciarEdicao() override;
    // DRE from the DRE group chosen, then the framework's save.
    void btnSalvarClick() override;

    // The parents offered: the active synthetic accounts but the one edited ("1 | ATIVO", code).
    void AbrirGrupos();
    // The DRE groups offered: the lines that are no total, by CODIGO.
    void AbrirGruposDRE();

    TCampoTexto* edtCodigo = nullptr;
    TCampoLista* cbGrupo = nullptr;
    TCampoTexto* edtClassificacao = nullptr;
    TCampoTexto* edtDescricao = nullptr;
    TCampoOpcoes* rgTipo = nullptr;
    TCampoOpcoes* rgAtivo = nullptr;
    QTabWidget* PageControl = nullptr;
    TCampoLista* cbGrupoDRE = nullptr;
};
