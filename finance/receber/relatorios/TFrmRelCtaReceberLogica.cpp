/*
 * Holds the dialog's choices as plain fields and turns them into a TFiltrosRelReceber with
 * Filtros. On Imprimir it checks the print right and then builds the report of the chosen kind
 * from those filters.
 */
#include "finance/receber/relatorios/TFrmRelCtaReceberLogica.h"

#include <type_traits>

#include "core/TSistemaMensagens.h"
#include "platform/money/Clock.h"

TFrmRelCtaReceberLogica::TFrmRelCtaReceberLogica()
    : dtDataIni(Clock::today().addDays(-90)), dtDataFim(Clock::today().addDays(90))
{
}

TFiltrosRelReceber TFrmRelCtaReceberLogica::Filtros() const
{
    TFiltrosRelReceber f;
    f.DataIni = dtDataIni;
    f.DataFim = dtDataFim;
    // Index 1 becomes "SIM", 2 becomes "NAO", and anything else an empty string, which leaves the
    // BLOQUEADO condition out of the SQL.
    f.RestricaoCredito = RestricaoCreditoReceber(RestricaoIndex);
    f.Cliente = strCliente.trimmed();
    f.Vendedor = strVendedor.trimmed();
    f.ContaCaixa = strContaCaixa.trimmed();
    f.Carteira = strCarteira.trimmed();
    f.ContaCorrente = strContaCorrente.trimmed();
    f.FormaPagamento = strFormaPagamento.trimmed();
    f.AgruparIndex = intAgruparIndex;
    // The same index gives OrdemDados, the ORDER BY text, so the sort follows the filtered date
    // column.
    f.OrdemDados = OrdemDadosReceber(intAgruparIndex);
    f.ChkClientes = boolChkClientes;
    f.ChkRepres = boolChkRepres;
    f.ChkContaCaixa = boolChkContaCaixa;
    f.ChkCarteira = boolChkCarteira;
    f.ChkContaBancaria = boolChkContaBancaria;
    f.ChkFormaPagto = boolChkFormaPagto;
    return f;
}

bool TFrmRelCtaReceberLogica::Imprimir(bool APodeImprimir)
{
    if (!APodeImprimir) {
        TSistemaMensagens::Erro(QStringLiteral("Você não tem permissão para imprimir."));
        return false;
    }
    const TFiltrosRelReceber f = Filtros();
    // criar is generic over a std::type_identity tag, so one argument list serves both report
    // classes; each CreateReport gets a null owner.
    const auto criar = [&f](auto ATipo) {
        using R = typename decltype(ATipo)::type;
        return R::CreateReport(nullptr, f.DataIni, f.DataFim, f.RestricaoCredito, f.Cliente, f.Vendedor, f.ContaCaixa,
                               f.Carteira, f.ContaCorrente, f.FormaPagamento, f.OrdemDados, f.AgruparIndex,
                               f.ChkClientes, f.ChkRepres, f.ChkContaCaixa, f.ChkCarteira, f.ChkContaBancaria,
                               f.ChkFormaPagto);
    };
    // Any kind other than 0 prints the open titles.
    return TipoRelatorio == 0 ? criar(std::type_identity<TFrmRelReceb_Extrato>{})
                              : criar(std::type_identity<TFrmRelReceb_Receber>{});
}
