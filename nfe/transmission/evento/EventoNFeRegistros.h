#pragma once

// The small records an NF-e event carries in its body: the EPEC recipient, the items of an
// extension request, the payments of a financial
// reconciliation and the per-item groups of the tax-reform events (IBS and CBS amounts), plus
// the pending keys the authority lists in its answer. Plain records; the lists that hold them
// own them (TFisObjectList). The parties allowed to download the NF-e (110150) are the
// document model's own TautXMLCollectionItem.

#include <QString>

#include "nfe/model/NFeItens.h"
#include "nfe/model/NFePartes.h"
#include "nfe/model/TFisObjectList.h"
#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

// The recipient of an off-line issue notice (EPEC).
struct TDestinatario
{
    QString UF;
    QString CNPJCPF;
    QString idEstrangeiro;
    QString IE;
};

// One item of an extension request (111500, 111501).
struct TitemPedidoCollectionItem
{
    int numItem = 0;
    Currency qtdeItem;
};

// One payment of a financial reconciliation (110750). indPag and tBand start "not informed".
struct TdetPagCollectionItem
{
    TnfIndicadorPagamento indPag = TnfIndicadorPagamento::ipNenhum;
    TnfFormaPagamento tPag = TnfFormaPagamento::fpDinheiro;
    QString xPag;
    Currency vPag;
    TDateTime dPag;
    QString CNPJPag;
    QString UFPag;
    QString CNPJIF;
    TnfBandeiraCartao tBand = bcNaoInformado;
    QString cAut;
    QString CNPJReceb;
    QString UFReceb;
};

// Tax-reform items: nItem is the item's number in the NF-e; amounts are real numbers.
struct TgCredPresIBSCBS
{
    TcCredPres cCredPres = TcCredPres::cpNenhum;
    double pCredPres = 0;
    double vCredPres = 0;
};

struct TgCredPresCollectionItem
{
    int nItem = 0;
    double vBC = 0;
    TgCredPresIBSCBS gIBS;
    TgCredPresIBSCBS gCBS;
};

struct TgConsumoCollectionItem
{
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    struct
    {
        double qConsumo = 0;
        QString uConsumo;
    } gControleEstoque;
    TDFeReferenciado DFeReferenciado;
};

struct TgConsumoZFMCollectionItem
{
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    struct
    {
        double qtde = 0;
        QString unidade;
    } gControleEstoque;
};

struct TgPerecimentoCollectionItem
{
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    struct
    {
        double qPerecimento = 0;
        QString uPerecimento;
    } gControleEstoque;
};

struct TgPerecimentoFornCollectionItem
{
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    struct
    {
        double qPerecimento = 0;
        QString uPerecimento;
        double vIBS = 0;
        double vCBS = 0;
    } gControleEstoque;
};

struct TgItemNaoFornecidoCollectionItem
{
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    struct
    {
        double qNaoFornecida = 0;
        QString uNaoFornecida;
    } gControleEstoque;
};

struct TgImobilizacaoCollectionItem
{
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    struct
    {
        double qImobilizado = 0;
        QString uImobilizado;
    } gControleEstoque;
};

struct TgConsumoCombCollectionItem
{
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    struct
    {
        double qComb = 0;
        QString uComb;
    } gControleEstoque;
};

struct TgCreditoCollectionItem
{
    int nItem = 0;
    double vCredIBS = 0;
    double vCredCBS = 0;
};

// A key the authority lists as pending in its answer to one event.
struct TRetchNFePendCollectionItem
{
    QString ChavePend;
};
