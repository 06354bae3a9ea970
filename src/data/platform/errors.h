#pragma once
// The connection's errors collection, as the data-access class reads it after a failure.
#include <cstdint>
#include <string>
#include <vector>

namespace ixo::db {

struct DbError {
    std::int32_t Number = 0;       // the run-time error number raised for it (HRESULT-style, e.g. -2147217900)
    std::string Description;
    std::string SQLState;          // five characters, e.g. "23000"
    std::int32_t NativeError = 0;  // SQL Server's native number (2627, 547, 8152, 208, 102, 11 ...)
    std::string Source;            // provider name
};

// Well-known numbers the system reacts to.
namespace hr {
inline constexpr std::int32_t Unspecified = -2147467259;          // 80004005
inline constexpr std::int32_t IntegrityViolation = -2147217873;   // 80040E2F
inline constexpr std::int32_t TableNotFound = -2147217865;        // 80040E37
inline constexpr std::int32_t SyntaxError = -2147217900;          // 80040E14
inline constexpr std::int32_t DataOverflow = -2147217833;         // 80040E57 (truncation)
inline constexpr std::int32_t NoConnection = -2147221503;         // 80040001
inline constexpr std::int32_t Timeout = -2147217871;              // 80040E31 query time-out expired
inline constexpr std::int32_t ObjectClosed = 3704;                // operation not allowed when closed
inline constexpr std::int32_t ObjectOpen = 3705;                  // operation not allowed when open
inline constexpr std::int32_t ConnectionUnusable = 3709;          // connection closed or invalid
inline constexpr std::int32_t NotAllowedInContext = 3219;
inline constexpr std::int32_t ProviderNotFound = 3706;
inline constexpr std::int32_t EofOrBof = 3021;                    // no current record
inline constexpr std::int32_t ItemNotFound = 3265;                // field name unknown
}  // namespace hr

// SQL Server native numbers the providers map their errors onto.
namespace nativo {
inline constexpr std::int32_t RedCaida = 11;         // general network error: the link is lost
inline constexpr std::int32_t BloqueoAgotado = 1222; // lock request time-out: still connected
inline constexpr std::int32_t ObjetoInvalido = 208;  // invalid object name
inline constexpr std::int32_t ColumnaInvalida = 207;
inline constexpr std::int32_t Sintaxis = 102;
inline constexpr std::int32_t ComillaSinCerrar = 105; // unclosed quotation mark (or bracket)
inline constexpr std::int32_t ComentarioSinCerrar = 113; // missing end comment mark
inline constexpr std::int32_t Restriccion = 547;     // foreign key / check
inline constexpr std::int32_t ClaveDuplicada = 2627;
inline constexpr std::int32_t Truncado = 8152;
inline constexpr std::int32_t NoSePudoAbrir = 4060;  // cannot open database
inline constexpr std::int32_t LoginFallido = 18456;
}  // namespace nativo

// Errors pile up here when an operation fails (an operation that fails replaces what was
// there; a successful one leaves it as it was); Open clears it, like the OLE DB layer it stands for.
class Errors {
public:
    std::size_t Count() const { return items_.size(); }
    const DbError& Item(std::size_t i) const { return items_.at(i); }
    void Clear() { items_.clear(); }
    void Add(DbError e) { items_.push_back(std::move(e)); }
    void Replace(std::vector<DbError> e) { items_ = std::move(e); }
    bool Empty() const { return items_.empty(); }
    const std::vector<DbError>& All() const { return items_; }

private:
    std::vector<DbError> items_;
};

}  // namespace ixo::db
