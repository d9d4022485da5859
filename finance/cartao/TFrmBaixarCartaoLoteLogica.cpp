/*
 * Holds the batch settlement state: totals supplied by the caller, today's date, the company's
 * accounts and the bank amount. Confirmar validates these and asks about any difference from the
 * net.
 */
#include "finance/cartao/TFrmBaixarCartaoLoteLogica.h"

#include "core/TSistemaMensagens.h"
#include "core/ValorDigitado.h"
#include "platform/money/Clock.h"

TFrmBaixarCartaoLoteLogica::TFrmBaixarCartaoLoteLogica(Connection& AConexao, int AEmpresa)
    : FConexao(AConexao), FEmpresa(AEmpresa)
{
}

// No account is preselected. The bank amount copies FValorLiquido, so the totals must be set first
// for the difference to start at 0.
void TFrmBaixarCartaoLoteLogica::CarregarDados()
{
    DataPagamento = Clock::today();
    Contas = ContasCartao::Contas(FConexao, FEmpresa);
    Conta = 0;
    ValorBanco = FValorLiquido;
}

// Checks run in order and stop at the first failure. Declining the difference question returns
// false with no field to focus.
bool TFrmBaixarCartaoLoteLogica::Confirmar(TCampoLoteCartao& AFoco)
{
    AFoco = TCampoLoteCartao::Nenhum;
    if (!DataPagamento.isValid()) {
        TSistemaMensagens::Informar(QStringLiteral("Informe a data de pagamento"));
        AFoco = TCampoLoteCartao::DataPagamento;
        return false;
    }
    if (Conta < 1) {
        TSistemaMensagens::Informar(QStringLiteral("Selecione a conta bancária"));
        AFoco = TCampoLoteCartao::Conta;
        return false;
    }
    if (ValorBanco <= Currency(0)) {
        TSistemaMensagens::Informar(QStringLiteral("Informe o valor recebido no banco"));
        AFoco = TCampoLoteCartao::ValorBanco;
        return false;
    }
    if (DiferencaRelevante() &&
        !TSistemaMensagens::Confirmar(QStringLiteral("ATENÇÃO: Existe diferença de ") + ContasCartao::Valor(Diferenca()) +
                                          QStringLiteral("\r\n") + QStringLiteral("Valor Líquido Selecionado: ") +
                                          ContasCartao::Valor(FValorLiquido) + QStringLiteral("\r\n") +
                                          QStringLiteral("Valor Informado do Banco: ") +
                                          ContasCartao::Valor(ValorBanco) + QStringLiteral("\r\n\r\n") +
                                          QStringLiteral("Deseja continuar mesmo assim?"),
                                      QStringLiteral("Confirmação")))
        return false;
    return true;
}

// An unreadable amount leaves ValorBanco as it was.
bool TFrmBaixarCartaoLoteLogica::Confirmar(const QString& AValorBanco, TCampoLoteCartao& AFoco)
{
    AFoco = TCampoLoteCartao::Nenhum;
    const std::optional<Currency> valor = ValorDigitado::LerDinheiro(AValorBanco);
    if (!valor) {
        AFoco = TCampoLoteCartao::ValorBanco;
        return false;
    }
    ValorBanco = *valor;
    return Confirmar(AFoco);
}
