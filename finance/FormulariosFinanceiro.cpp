/*
 * Gives each finance window type a factory that returns it as TfrmUniversal, so callers include
 * only the light header while the window classes' headers stay confined to this file. Each
 * function is one CriarFormulario call that differs only in its template argument.
 */
#include "finance/FormulariosFinanceiro.h"

#include "finance/banco/TFrmMovimentacoesBancarias.h"
#include "finance/caixa/TFrmCaixa.h"
#include "finance/cadastros/TFrmCadContaCorrente.h"
#include "finance/cartao/TFrmControleCartao.h"
#include "finance/cadastros/TFrmCadFormaPagto.h"
#include "finance/cadastros/TFrmCadPlanoContas.h"
#include "finance/cadastros/TfrmCadBancos.h"
#include "finance/cofre/TFrmCofre.h"
#include "finance/demonstrativos/TFrmDemonstrativos.h"
#include "finance/pagar/TFrmContaPagar.h"
#include "finance/receber/TFrmContaReceber.h"
#include "finance/receber/carne/TFrmCarneImprimir.h"
#include "finance/receber/relatorios/TFrmRelCtaReceber.h"

TfrmUniversal* CriarFrmContaReceber(QWidget* AOwner)
{
    // CriarFormulario is instantiated here, where the complete window type is visible.
    return CriarFormulario<TFrmContaReceber>(AOwner);
}

TfrmUniversal* CriarFrmContaPagar(QWidget* AOwner)
{
    return CriarFormulario<TFrmContaPagar>(AOwner);
}

TfrmUniversal* CriarFrmCaixa(QWidget* AOwner)
{
    return CriarFormulario<TFrmCaixa>(AOwner);
}

TfrmUniversal* CriarFrmMovimentacoesBancarias(QWidget* AOwner)
{
    return CriarFormulario<TFrmMovimentacoesBancarias>(AOwner);
}

TfrmUniversal* CriarFrmCofre(QWidget* AOwner)
{
    return CriarFormulario<TFrmCofre>(AOwner);
}

TfrmUniversal* CriarFrmControleCartao(QWidget* AOwner)
{
    return CriarFormulario<TFrmControleCartao>(AOwner);
}

TfrmUniversal* CriarFrmDemonstrativos(QWidget* AOwner)
{
    return CriarFormulario<TFrmDemonstrativos>(AOwner);
}

// The lower-case f follows TfrmCadBancos; callers must use this exact spelling.
TfrmUniversal* CriarfrmCadBancos(QWidget* AOwner)
{
    return CriarFormulario<TfrmCadBancos>(AOwner);
}

TfrmUniversal* CriarFrmCadFormaPagto(QWidget* AOwner)
{
    return CriarFormulario<TFrmCadFormaPagto>(AOwner);
}

TfrmUniversal* CriarFrmCadContaCorrente(QWidget* AOwner)
{
    return CriarFormulario<TFrmCadContaCorrente>(AOwner);
}

TfrmUniversal* CriarFrmCadPlanoContas(QWidget* AOwner)
{
    return CriarFormulario<TFrmCadPlanoContas>(AOwner);
}

TfrmUniversal* CriarFrmCarneImprimir(QWidget* AOwner)
{
    return CriarFormulario<TFrmCarneImprimir>(AOwner);
}

TfrmUniversal* CriarFrmRelCtaReceber(QWidget* AOwner)
{
    // A new window needs its header included above, a function like these, and its declaration in
    // the header.
    return CriarFormulario<TFrmRelCtaReceber>(AOwner);
}
