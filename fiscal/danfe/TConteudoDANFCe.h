#pragma once

// What a DANFCe says, divided as the national DANFCe manual divides it, worked out once from the
// document for every output (the 80 mm report page and the receipt printer). Every amount is the
// XML's own value in pt-BR form, so that the printout and the document never differ; the QR code
// is the stored infNFeSupl/qrCode, never rebuilt.
//
//     TOpcoesDANFCe opcoes;
//     opcoes.ViaConsumidor = true;
//     const TConteudoDANFCe conteudo = TConteudoDANFCe::Montar(nfe, opcoes);

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/money/Currency.h"

struct TNFe;

// The printer's settings that change what is printed (not how).
struct TOpcoesDANFCe
{
    bool ViaConsumidor = true;       // the "Via Consumidor" line
    bool Cancelada = false;          // the cancelled layout
    QString ProtocoloNFe;            // used when the document carries no protocol
    int CasasQuantidade = 2;         // least decimals of quantities (more when the XML holds them)
    int CasasValorUnitario = 2;      // least decimals of unit prices (likewise)
    // The approximate taxes printed separately (federal, state, municipal, source and key).
    bool ImprimirTributos = false;
    Currency vTribFed;
    Currency vTribEst;
    Currency vTribMun;
    QString FonteTributos;
    QString ChaveTributos;
};

struct TItemDANFCe
{
    QString Codigo;
    QString Descricao;
    QString Quantidade;     // pt-BR, CasasQuantidade decimals or those the XML holds
    QString Unidade;
    QString ValorUnitario;  // pt-BR, CasasValorUnitario decimals or those the XML holds
    QString ValorTotal;     // pt-BR, 2 decimals
};

struct TPagamentoDANFCe
{
    QString Forma;  // description of the payment kind
    QString Valor;
};

struct TConteudoDANFCe
{
    // Issuer: name, then CNPJ and IE, then the address lines.
    QString Emitente;
    QString DocumentosEmitente;
    QStringList EnderecoEmitente;
    QString Titulo;                 // "Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"
    QList<TItemDANFCe> Itens;
    // Totals: quantity of items, items' value, discounts, other charges, amount due.
    QString QtdeItens;
    QString ValorItens;
    QString Descontos;              // empty when there is none
    QString OutrasDespesas;         // empty when there is none
    QString ValorAPagar;
    QList<TPagamentoDANFCe> Pagamentos;
    QString Troco;                  // empty when there is none
    // Consultation: the address and the key in groups of four.
    QString TextoConsulta;          // "Consulte pela Chave de Acesso em"
    QString UrlConsulta;
    QString Chave;                  // 44 digits
    QString ChaveFormatada;
    QString Consumidor;             // "CONSUMIDOR NÃO IDENTIFICADO" or the document and name
    QString Identificacao;          // "NFC-e nº 000.000.123 Série 1 dd/MM/yyyy hh:mm:ss"
    // The protocol, or the contingency texts when the document has none.
    QStringList Protocolo;
    QString Homologacao;            // empty in production
    QString Cancelada;              // empty unless the cancelled layout
    QString QrCode;                 // exactly as stored
    QString Tributos;               // empty unless printed separately
    QString Via;                    // "Via Consumidor" or empty

    [[nodiscard]] static TConteudoDANFCe Montar(const TNFe& NFe, const TOpcoesDANFCe& opcoes);
};

// "12.345.678/0001-95" for 14 digits, "123.456.789-09" for 11, the text as given otherwise.
[[nodiscard]] QString FormatarCNPJCPFDANFe(const QString& documento);
// A Currency in pt-BR form with `casas` decimals.
[[nodiscard]] QString ValorDANFe(Currency valor, int casas = 2);
