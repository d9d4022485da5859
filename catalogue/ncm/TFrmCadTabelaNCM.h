#pragma once

// The NCM register (CAD_NCM): the codes products point to and the tax-reform settings are keyed
// on. Besides hand editing, the button "F7 | Atualizar NCM" creates every missing NCM row from
// the IBPT table in one transaction (the key F7 keeps the register's history message).

#include "catalogue/cadastro/TfrmBaseCadastro.h"
#include "catalogue/ncm/TCriacaoNCM.h"

class TCampoOpcoes;
class TCampoTexto;
class TEditCodigoPesquisa;

class TFrmCadTabelaNCM : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadTabelaNCM(QWidget* AOwner = nullptr);

    TCampoTexto* edtID = nullptr;
    TCampoTexto* edtCodigo = nullptr;
    TCampoTexto* edtDescricao = nullptr;
    TEditCodigoPesquisa* edtCEST = nullptr;
    TCampoOpcoes* rgStatus = nullptr;
    TCampoOpcoes* rgIndEscala = nullptr;

    void ConfigurarCamposTabela() override;
    // Raises "Campo Descrição Obrigatorio." (the register reports it as a failed save).
    bool ValidarCampos() override;
    void QryCadastroNewRecord() override;

    // The creation of the missing NCM rows from the IBPT table.
    void AtualizarNCM();
    [[nodiscard]] bool Processando() const { return FCriacao.Executando(); }

protected:
    // Refused while the creation runs.
    bool FormCloseQuery() override { return !FCriacao.Executando(); }

private:
    TCriacaoNCM FCriacao;
};
