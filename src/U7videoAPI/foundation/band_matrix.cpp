/*
 * Solves linear systems whose nonzero entries lie near the diagonal, by an LU decomposition in
 * place. After resize and filling in the entries, lu_decompose overwrites them with the factors,
 * which l_solve and then r_solve use. Further solves with the same matrix must therefore pass
 * is_lu_decomposed as true.
 */
#include "foundation/band_matrix.h"

#include <algorithm>

namespace tkspline::internal {

void band_matrix::resize(int dim, int upperCount, int lowerCount)
{
    m_upper.resize(upperCount + 1);
    m_lower.resize(lowerCount + 1);
    for (auto* bands : {&m_upper, &m_lower}) {
        for (auto& band : *bands)
            band.resize(dim);
    }
}

int band_matrix::first_column(int row) const
{
    return std::max(row - static_cast<int>(m_lower.size() - 1), 0);
}

int band_matrix::last_column(int row) const
{
    return std::min(row + static_cast<int>(m_upper.size() - 1), dim() - 1);
}

void band_matrix::lu_decompose()
{
    band_matrix& a = *this;
    for (int i = 0; i < dim(); ++i) {
        // Scales each row to a diagonal of 1 and keeps the factor, which l_solve applies to the
        // right-hand side. Rows are not exchanged, so the diagonal must be nonzero.
        saved_diag(i) = 1.0 / a(i, i);
        for (int j = first_column(i); j <= last_column(i); ++j)
            a(i, j) *= saved_diag(i);
        a(i, i) = 1.0;
    }
    for (int k = 0; k < dim(); ++k) {
        // Stops at the first row whose band begins after column k; with one lower band only row k
        // + 1 is touched.
        for (int i = k + 1; i < dim() && first_column(i) <= k; ++i) {
            a(i, k) /= a(k, k);
            for (int j = k + 1; j <= last_column(k); ++j)
                a(i, j) -= a(i, k) * a(k, j);
        }
    }
}

std::vector<double> band_matrix::l_solve(const std::vector<double>& b) const
{
    std::vector<double> x(b.size());
    for (int i = 0; i < dim(); ++i) {
        x[i] = b[i] * saved_diag(i);
        // The lower factor's diagonal is 1 and not stored, hence no division here.
        for (int j = first_column(i); j < i; ++j)
            x[i] -= (*this)(i, j) * x[j];
    }
    return x;
}

std::vector<double> band_matrix::r_solve(const std::vector<double>& b) const
{
    std::vector<double> x = b;
    for (int i = dim() - 1; i >= 0; --i) {
        for (int j = i + 1; j <= last_column(i); ++j)
            x[i] -= (*this)(i, j) * x[j];
        x[i] /= (*this)(i, i);
    }
    return x;
}

std::vector<double> band_matrix::lu_solve(const std::vector<double>& b, bool is_lu_decomposed)
{
    if (!is_lu_decomposed)
        lu_decompose();
    return r_solve(l_solve(b));
}

} // namespace tkspline::internal
