#pragma once

// Closing a cashier's shift: the totals of its movements by payment kind, the counted amount
// and the justified difference, stored on the shift in one transaction. The rules and the SQL of
// "Fechamento de Caixa", driven by its window and by the tests without a screen.

#include <QDate>
#include <QString>

#include "platform/money/Currency.h"
#include "pos/caixa/ConsultasCaixa.h"

class TdmConexao;
class Transaction;

class TFrmFechamentoCaixaLogica
{
public:
    enum class TCampo { Nenhum, SaldoInformado, Justificativa };

    explicit TFrmFechamentoCaixaLogica(TdmConexao& ADm);

    // Creation: the company, today, then CarregarCaixaAtual.
    void AoCriar();
    // The operator's open shift to close: this terminal's, else the newest on any terminal;
    // for an administrator with none, the company's oldest shift whose user was deleted or
    // deactivated (ConsultasCaixa::CaixaAbertoSemUsuario), told by TextoCaixaSemUsuario. Warns
    // "Nenhum caixa aberto encontrado para o usuário atual." when there is none.
    void CarregarCaixaAtual();
    // "O caixa N (terminal T, aberto em d às h) ficou aberto em nome do usuário U, que foi
    // excluído (de NOME, que está desativado) e só um administrador pode fechá-lo. ..."
    [[nodiscard]] static QString TextoCaixaSemUsuario(const ConsultasCaixa::TCaixaAberto& ACaixa);
    // Every amount 0 and both memos empty.
    void LimparCampos();
    // "Carregar Dados": the shift's opening balance, its cash entries and exits, the cash it
    // holds (Saldo Calculado), the takings of each kind and its gross sales.
    void CarregarDados();
    // Diferença = Saldo Informado (the cash counted) - Saldo Calculado.
    void CalcularDiferenca();
    // Refuses a close with no shift, with its totals not loaded ("Carregar Dados"), or with a
    // difference and no justification.
    bool ValidarFechamento();
    // "Fechar Caixa": checks, confirmation, the update, the success message. True when the shift
    // was closed (the window ends with OK). The totals are summed again under the register's lock
    // in the closing's transaction; when they differ from the ones shown, nothing is written, the
    // new figures take their place and are shown, and False comes back.
    bool FecharCaixa();
    // "Cancelar": asks; True when the window ends with Cancel.
    bool Cancelar();

    [[nodiscard]] TCampo CampoEmFoco() const { return FCampoEmFoco; }

    int FIdCaixa = 0;
    int FIdEmpresa = 0;
    // The register combo's only item; the closing date (the shift's opening date once found).
    QString DadosCaixa;
    QDate DataFechamento;
    QString NomeOperador;

    Currency Dinheiro;
    Currency Cheques;
    Currency CartaoDebito;
    Currency CartaoCredito;
    Currency PIX;
    Currency Outros;
    // The drawer: opening balance, cash in other than it, cash out, and the cash it holds.
    Currency SaldoInicial;
    Currency TotalEntradas;
    Currency TotalSaidas;
    Currency SaldoCalculado;
    // The sales' movements of every kind, stored as VLR_VENDA_BRUTA.
    Currency VendaBruta;
    // The cash counted, typed by the operator (empty until then); read as Currency::fromText.
    QString SaldoInformadoTexto;
    Currency Diferenca;
    QString Justificativa;
    QString ObsFechamento;

private:
    // The shift's totals (above) summed from its movements in force, in ATransacao when given;
    // true when any of them differs from what was there before.
    bool Somar(Transaction* ATransacao);
    void Logar(const QString& AAcao, const QString& ATexto, bool AErro) const;

    TdmConexao& FDm;
    QString FTerminal;
    int FUsuario = 0;
    TCampo FCampoEmFoco = TCampo::Nenhum;
    bool FDadosCarregados = false;
};
