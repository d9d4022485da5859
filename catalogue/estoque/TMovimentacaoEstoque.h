#pragma once

// One stock movement as the stock service writes it into MOV_ESTOQUE: what moved, how, why and
// on whose behalf. Quantities and values are exact four-decimal amounts, like the columns.

#include <cstdint>

#include <QString>

#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

enum class TTipoMovimento : std::uint8_t { tmEntrada, tmSaida, tmAjuste, tmTransferencia };

enum class TSubtipoMovimento : std::uint8_t {
    stCompra,
    stVenda,
    stAjuste,
    stPerda,
    stDevolucao,
    stInventario,
    stTransferencia,
    stProducao,
};

enum class TOrigemMovimento : std::uint8_t { omManual, omVenda, omCompra, omProducao, omInventario, omMigracao };

// The texts stored in MOV_ESTOQUE: 'E', 'S', 'A', 'T'; 'COMPRA' ... 'PRODUCAO'; 'MANUAL' ...
// 'MIGRACAO'. Raise InvalidArgumentError for a value outside the enumeration.
[[nodiscard]] QString TipoMovimentoToStr(TTipoMovimento tipo);
[[nodiscard]] QString SubtipoMovimentoToStr(TSubtipoMovimento subtipo);
[[nodiscard]] QString OrigemMovimentoToStr(TOrigemMovimento origem);

struct TMovimentacaoEstoque
{
    int ProdutoID = 0;
    // For an adjustment: the new balance.
    Currency Quantidade;
    TTipoMovimento TipoMovimento = TTipoMovimento::tmEntrada;
    TSubtipoMovimento SubtipoMovimento = TSubtipoMovimento::stCompra;
    Currency ValorUnitario;
    QString Documento;
    QString NumeroDocumento;
    QString Observacao;
    int UsuarioID = 0;
    QString Lote;
    // Stored NULL when 0 or earlier.
    TDateTime DataValidade;
    // Stored NULL when 0 or less.
    int CentroCusto = 0;
    QString LocalEstoque;
    TOrigemMovimento OrigemMovimento = TOrigemMovimento::omManual;
    // Stored NULL when 0 or less.
    int ReferenciaID = 0;
};
