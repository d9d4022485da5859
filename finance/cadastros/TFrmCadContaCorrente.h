#pragma once

// The company's bank accounts ("Cadastro de Conta Corrente") and, in the group "Configurar Boleto
// Bancário", each account's bank-slip settings (CONTA_CORRENTE_BOLETO, one row per account, keyed
// by the account's CODIGO). The settings are only kept: no slip, remittance file or barcode line
// is made from them.
//
// Balance: a new account is stored with SALDO equal to its opening balance; a change of the
// opening balance moves SALDO by the difference in the database (never a figure computed here).
// An account with movements is not deleted (it is deactivated instead).

#include <exception>

#include "catalogue/cadastro/TfrmBaseCadastro.h"

class EditBuffer;
class QGroupBox;
class QPlainTextEdit;
class TCampoNumero;
class TCampoOpcoes;
class TCampoTexto;
class TEditCodigoPesquisa;

class TFrmCadContaCorrente : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadContaCorrente(QWidget* AOwner = nullptr);
    ~TFrmCadContaCorrente() override;

    void ConfigurarCamposTabela() override;
    // In order: a holder ("O nome do correntista não pode estar vazio."), a bank above 0 ("O código
    // do banco não pode estar vazio."). Raises the first that fails.
    [[nodiscard]] bool ValidarCampos() override;
    void QryCadastroNewRecord() override;
    // A new account starts its balance at the opening balance.
    void AntesDeSalvar() override;
    void DepoisDeSalvar() override;
    void btnSalvarClick() override;
    void btnCancelarClick() override;
    void btnExcluirClick() override;

    // Entering the group: the account is stored when being edited, then its settings row is
    // edited, or made from the account and stored when it has none.
    void AbrirBoletoConfigurar();
    // The settings of a new row from the account.
    void PreencherBoletoConfigurar();
    // Posts the settings row with the account's CODIGO (the current account's unless given);
    // refused without an account.
    void PostarBoletoConfigurar(int ACodigoConta = 0);
    // Leaving the group: the settings row is posted when edited and read again.
    void SairBoletoConfigurar();
    // The save: validation, the framework's save of the account, the settings row.
    void SalvarContaEBoleto();
    // "Erro ao salvar: " + the text through Erro; both rows' edits cancelled when ACancelar.
    void ExibirErroSalvar(const std::exception& AErro, bool ACancelar = true);

    // The CODIGO of the account shown last (0 for none).
    [[nodiscard]] int ID() const { return FID; }

    EditBuffer* const QryBoleto;
    TCampoTexto* edtCodigo = nullptr;
    TEditCodigoPesquisa* edtBanco = nullptr;
    TCampoTexto* edtAgencia = nullptr;
    TCampoTexto* edtAgenciaDig = nullptr;
    TCampoTexto* edtContaCorrente = nullptr;
    TCampoTexto* edtContaCorrenteDig = nullptr;
    TCampoTexto* edtCorrentista = nullptr;
    TCampoTexto* edtNomeAgencia = nullptr;
    TCampoTexto* edtContato = nullptr;
    TCampoTexto* edtFone = nullptr;
    TCampoOpcoes* rgAtivo = nullptr;
    TCampoNumero* edtSaldoInicial = nullptr;
    QGroupBox* GroupBoxBoleto = nullptr;
    TCampoNumero* edtBoletoBanco = nullptr;
    TCampoTexto* edtBancoNome = nullptr;
    TCampoTexto* edtBoletoAgencia = nullptr;
    TCampoTexto* edtAgenciaDigito = nullptr;
    TCampoTexto* edtCedenteCodigo = nullptr;
    TCampoTexto* edtDigito = nullptr;
    TCampoTexto* edtNomeCedente = nullptr;
    TCampoTexto* edtCarteira = nullptr;
    TCampoTexto* edtConvenio = nullptr;
    TCampoNumero* edtNossoNumero = nullptr;
    TCampoOpcoes* rgTipoInscricao = nullptr;
    TCampoOpcoes* rgExportar = nullptr;
    QPlainTextEdit* memoInstrucoes = nullptr;

private:
    // The focus entered or left the group.
    void FocoMudou(QWidget* AAgora);
    void CriarGrupoBoleto(QWidget* APai);
    void CarregarInstrucoes();
    template <class F>
    void Passo(const char* AContexto, F&& APasso);

    int FID = 0;
    int FContaSalva = 0;
    QMetaObject::Connection FConexaoFoco;
    bool FNoGrupo = false;
    bool FCarregandoInstrucoes = false;
};
